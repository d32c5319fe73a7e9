#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "conversation/MessageReceiver.h"
#include "midi/MidiSystem.h"
#include "midi/virtual/VirtualInstrumentDriver.h"
#include "support/TestVoiceDump.h"
#include "voice/VoiceDump.h"
#include "voice/VoiceDumpFile.h"

namespace {

using Bytes = std::vector<uint8_t>;
using namespace std::chrono_literals;

// Generous: the bytes take microseconds each; only a very busy machine takes longer.
constexpr auto kLimit = 60s;

Bytes Message(size_t length, uint8_t fill) {
    Bytes message(length, fill);
    message.front() = 0xF0;
    message.back() = 0xF7;
    return message;
}

class Recorder : public MessageReceiver::Sink {
public:
    void OnMessage(std::span<const uint8_t> message) override {
        m_Messages.emplace_back(message.begin(), message.end());
    }
    void OnCutOff(std::span<const uint8_t> partial) override {
        m_CutOff.emplace_back(partial.begin(), partial.end());
    }

    std::vector<Bytes> m_Messages;
    std::vector<Bytes> m_CutOff;
};

class MessageReceiverTest : public testing::Test {
protected:
    void SetUp() override {
        m_Driver->SetByteTime(1us);
        MidiSystem::Install(m_Driver);
        m_Receiver.Open(0);
    }
    void TearDown() override {
        m_Receiver.Close();
        MidiSystem::Install(nullptr);
    }

    // Takes what arrives until `count` messages are in, or the limit has passed.
    void TakeUntil(size_t count) {
        const auto end = std::chrono::steady_clock::now() + kLimit;
        while (m_Recorder.m_Messages.size() < count && std::chrono::steady_clock::now() < end) {
            m_Receiver.Take(100);
        }
    }

    std::shared_ptr<VirtualInstrument> m_Instrument = std::make_shared<VirtualInstrument>();
    std::shared_ptr<VirtualInstrumentDriver> m_Driver =
        std::make_shared<VirtualInstrumentDriver>(m_Instrument);
    Recorder m_Recorder;
    MessageReceiver m_Receiver{m_Recorder};
};

// Messages around and far beyond one buffer's 1,024 bytes, one right after another, come whole
// and in order, however the buffers cut them.
TEST_F(MessageReceiverTest, BackToBackMessagesOfAnyLengthArriveWhole) {
    const std::vector<Bytes> sent = {
        Message(6, 0x01),      Message(1023, 0x02),  Message(1024, 0x03), Message(1025, 0x04),
        TestVoiceDump("A", 4), Message(65536, 0x05), Message(2, 0x00)};
    m_Driver->Transmit(sent, 0ms);
    TakeUntil(sent.size());
    EXPECT_EQ(m_Recorder.m_Messages, sent);
    EXPECT_TRUE(m_Recorder.m_CutOff.empty());
}

// A message broken off by the start of another, and one the input closes on, are reported and
// never handed on as messages.
TEST_F(MessageReceiverTest, CutOffMessagesAreReportedNotHandedOn) {
    const Bytes whole = Message(2000, 0x11);
    const Bytes broken(whole.begin(), whole.begin() + 1500);
    const Bytes tail = Message(3000, 0x22);
    const Bytes unfinished(tail.begin(), tail.begin() + 1500);
    m_Driver->Transmit({broken, whole, unfinished}, 0ms);
    TakeUntil(1);
    // The driver hands over the whole piece at once; its first full buffer shows it is there.
    const auto end = std::chrono::steady_clock::now() + kLimit;
    while (m_Receiver.OpenBytes() < 1024 && std::chrono::steady_clock::now() < end) {
        m_Receiver.Take(100);
    }
    m_Receiver.Close();
    EXPECT_EQ(m_Recorder.m_Messages, std::vector<Bytes>{whole});
    ASSERT_EQ(m_Recorder.m_CutOff.size(), 2u);
    EXPECT_EQ(m_Recorder.m_CutOff[0], broken);
    EXPECT_EQ(m_Recorder.m_CutOff[1], unfinished);
}

// The instrument's bulk dump: every voice, its device number in byte 2, each a voice dump that
// reads back as the voice sent.
TEST_F(MessageReceiverTest, BulkDumpCarriesTheDeviceNumber) {
    VoiceDumpFile voices;
    voices.SetMessages({TestVoiceDump("One", 1), TestVoiceDump("Two", 3)});
    m_Instrument->SetDeviceNo(5);
    const std::vector<Bytes> dumps = m_Instrument->BulkDumps(voices);
    m_Driver->Transmit(dumps, 1ms);
    TakeUntil(2);
    ASSERT_EQ(m_Recorder.m_Messages.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const Bytes& got = m_Recorder.m_Messages[i];
        EXPECT_EQ(got[2], 0x05);
        EXPECT_EQ(VoiceDump::Classify(got), VoiceDump::Kind::Voice);
        Bytes asSent = got;
        asSent[2] = 0x00;
        EXPECT_EQ(asSent, TestVoiceDump(i == 0 ? "One" : "Two", i == 0 ? 1 : 3));
    }
}

}  // namespace
