#include <gtest/gtest.h>

#include <jack/jack.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "conversation/EXParams.h"
#include "midi/MidiOutWin.h"
#include "midi/MidiParams.h"
#include "midi/MidiSystem.h"
#include "midi/jack/JackDriver.h"
#include "platform/Sleep.h"
#include "support/RaisedError.h"
#include "support/TestVoiceDump.h"
#include "support/VirtualEx5Process.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The program's ports, opened by name through RtMidi on JACK, against the standalone instrument.
class JackRoundTrip : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(instrument.WaitReady()) << instrument.Output();
        // Listed after the instrument is up: the driver's device list is fixed at construction.
        auto driver = std::make_shared<JackDriver>();
        job.m_MidiOutDevice = instrument.OutputIndex(*driver);
        job.m_MidiInDevice = instrument.InputIndex(*driver);
        ASSERT_GE(job.m_MidiOutDevice, 0);
        ASSERT_GE(job.m_MidiInDevice, 0);
        MidiSystem::Install(driver);
        job.m_Delay = 25;  // the program's default SysEx delay
        job.m_Tries = 4;
        job.m_Timeout = 2000;
        ASSERT_EQ(Raised([&] {
                      ports.m_MidiIn.Open(job.m_MidiInDevice);
                      ports.m_MidiOut.Open(job);
                  }),
                  "");
    }

    void TearDown() override {
        EXPECT_EQ(Raised([&] { ClosePorts(); }), "");
        MidiSystem::Install(nullptr);
    }

    static std::string Raised(const std::function<void()>& action) {
        return RaisedError::From(action).message;
    }

    void ClosePorts() {
        ports.m_MidiIn.Close(job);
        ports.m_MidiOut.Close(job);
    }

    // An Identity Request sent on `out` and the instrument's reply, as the identification makes
    // them.
    Bytes AskIdentity(MidiOutWin& out) {
        Bytes reply(4096);
        int32_t length = 0;
        EXPECT_EQ(Raised([&] {
                      Event& arrived = ports.m_MidiIn.Start(job, 4096, 1);
                      out.SendLong(job, kIdentityRequest.data(), 6);
                      ASSERT_TRUE(arrived.Wait(job.m_Timeout));
                      ports.m_MidiIn.Stop(job);
                      length = ports.m_MidiIn.ReadMessage(reply.data(), 4096, 0);
                  }),
                  "");
        reply.resize(length);
        return reply;
    }

    const Bytes kIdentityRequest = {0xF0, 0x7E, 0x01, 0x06, 0x01, 0xF7};

    VirtualEx5Process instrument;
    EXParams job;
    MidiParams ports;
};

TEST_F(JackRoundTrip, IdentityRequestIsAnswered) {
    EXPECT_EQ(AskIdentity(ports.m_MidiOut), (Bytes{0xF0, 0x7E, 0x01, 0x06, 0x02, 0x43, 0x00, 0x00,
                                                   0x02, 0x33, 0x01, 0x00, 0x00, 0x00, 0xF7}));
    EXPECT_NE(instrument.Output().find("identity request for device 1: answered"),
              std::string::npos);
}

// The port of a closed output lives on for the next open: the instrument must not hear from it
// again while it waits, however many cycles pass. Closed the moment its message has gone, so that
// the cycle that wrote it is the last one that served it.
TEST_F(JackRoundTrip, AClosedOutputSendsNothingMore) {
    MidiOutWin other;
    ASSERT_EQ(other.Open(job), kMidiOk);
    MidiDriver& driver = MidiSystem::Driver();
    MidiHandle handle = 0;
    ASSERT_EQ(driver.OutOpen(static_cast<uint32_t>(job.m_MidiOutDevice), handle), kMidiOk);
    Bytes dump = TestVoiceDump("Closed", 1);
    MidiHeader header;
    header.data = dump.data();
    header.bufferLength = static_cast<uint32_t>(dump.size());
    ASSERT_EQ(driver.OutPrepare(handle, &header), kMidiOk);
    ASSERT_EQ(driver.OutLongMsg(handle, &header), kMidiOk);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (driver.OutUnprepare(handle, &header) == kMidiStillPlaying &&
           std::chrono::steady_clock::now() < limit) {
    }
    ASSERT_EQ(driver.OutClose(handle), kMidiOk);
    // Two round trips on the other output: the instrument takes in everything of the cycles
    // before the second request ahead of it.
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(AskIdentity(other).size(), 15u);
    }
    EXPECT_EQ(instrument.WaitSaved(3),
              (std::vector<Bytes>{dump, kIdentityRequest, kIdentityRequest}));
    EXPECT_EQ(Raised([&] { other.Close(job); }), "");
}

// An output opened on another instrument may be served by the port that served the first one:
// what it sends must reach only the instrument it was opened for.
TEST_F(JackRoundTrip, AnOutputOpenedOnAnotherInstrumentReachesOnlyThatOne) {
    VirtualEx5Process second({}, "-second");
    ASSERT_TRUE(second.WaitReady()) << second.Output();
    MidiDriver& driver = MidiSystem::Driver();
    driver.Refresh();
    const int32_t first = instrument.OutputIndex(driver);
    const Bytes dump = TestVoiceDump("Second", 1);
    job.m_MidiOutDevice = second.OutputIndex(driver);
    ASSERT_EQ(Raised([&] {
                  ports.m_MidiOut.Close(job);
                  ASSERT_EQ(ports.m_MidiOut.Open(job), kMidiOk);
                  ports.m_MidiOut.SendLong(job, dump.data(), static_cast<int32_t>(dump.size()));
                  ports.m_MidiOut.Close(job);
              }),
              "");
    job.m_MidiOutDevice = first;
    ASSERT_EQ(ports.m_MidiOut.Open(job), kMidiOk);
    ASSERT_EQ(AskIdentity(ports.m_MidiOut).size(), 15u);
    EXPECT_EQ(second.WaitSaved(1), std::vector<Bytes>{dump});
    EXPECT_EQ(instrument.WaitSaved(1), std::vector<Bytes>{kIdentityRequest});
}

class JackDumps : public JackRoundTrip, public ::testing::WithParamInterface<int> {};

TEST_P(JackDumps, ArriveWholeAtTheProgramsPace) {
    std::vector<Bytes> dumps;
    for (int i = 0; i < GetParam(); ++i) {
        dumps.push_back(TestVoiceDump("Voice " + std::to_string(i), 4 - i % 4));
    }
    ASSERT_EQ(dumps[0].size(), 891u);
    ASSERT_EQ(Raised([&] {
                  for (const Bytes& dump : dumps) {
                      ports.m_MidiOut.SendLong(job, dump.data(), static_cast<int32_t>(dump.size()));
                      Sleep(job.m_Delay);
                  }
                  ClosePorts();  // at once: closing must not cut the last dump short
              }),
              "");
    EXPECT_EQ(instrument.WaitSaved(dumps.size()), dumps) << instrument.Output();
    EXPECT_EQ(instrument.Output().find("checksum bad"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(OneOrFiveInARow, JackDumps, ::testing::Values(1, 5));

// Another process of the program keeps its ports between jobs; they are not devices to offer.
TEST(JackDevices, PortsOfTheProgramElsewhereAreNotListed) {
    const std::string name = "Sonavist-" + std::to_string(getpid()) + "0";
    jack_client_t* other = jack_client_open(name.c_str(), JackNoStartServer, nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(jack_port_register(other, "in-1", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0),
              nullptr);
    ASSERT_NE(jack_port_register(other, "out-2", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0),
              nullptr);
    JackDriver driver;
    for (uint32_t i = 0; i < driver.OutCount(); ++i) {
        EXPECT_NE(driver.OutName(i), name + ":in-1");
    }
    for (uint32_t i = 0; i < driver.InCount(); ++i) {
        EXPECT_NE(driver.InName(i), name + ":out-2");
    }
    jack_client_close(other);
}

TEST(JackInstrumentProcess, ExitsCleanlyOnInterruptAndTerminate) {
    for (const int signal : {SIGINT, SIGTERM}) {
        VirtualEx5Process instrument;
        ASSERT_TRUE(instrument.WaitReady()) << instrument.Output();
        EXPECT_EQ(instrument.Stop(signal), 0);
    }
}

}  // namespace
