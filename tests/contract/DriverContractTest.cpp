/*
 * Runs one contract against every backend ContractBackends lists, each as a test parameter. SetUp
 * skips a backend that reports something missing, builds its far end, finds the far end's ports
 * among the driver's devices and opens the output. TearDown closes that output only while
 * m_OutHandle is nonzero, so a test that closes the output itself zeroes the handle. Input is
 * opened and closed only through OpenInput and CloseInput, whose order of calls the driver needs.
 * Released polls OutUnprepare the way the ports do, so a header counts as released once the driver
 * no longer holds it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "contract/ContractBackend.h"
#include "support/TestInputBuffers.h"
#include "support/TestVoiceDump.h"

// What every real backend promises the ports, checked the same way against each backend present
// (ContractBackends lists them for this platform): the built-in instrument always, and the
// machine's own MIDI where its far end exists.

namespace {

class DriverContract : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        // A non-empty reason skips the test before anything is opened, so TearDown finds
        // m_OutHandle still 0 and closes nothing.
        const std::string missing = GetParam().missing();
        if (!missing.empty()) {
            GTEST_SKIP() << missing;
        }
        m_End = GetParam().make();
        m_Out = m_End->OutIndex();
        m_In = m_End->InIndex();
        // A negative index means the far end's port was not found among the driver's devices.
        ASSERT_GE(m_Out, 0) << GetParam().name << ": the far end's input is not listed";
        ASSERT_GE(m_In, 0) << GetParam().name << ": the far end's output is not listed";
        // From here on the output is open for the whole test unless the test closes it.
        ASSERT_EQ(Driver().OutOpen(static_cast<uint32_t>(m_Out), m_OutHandle), kMidiOk);
    }

    void TearDown() override {
        if (m_OutHandle != 0) {
            EXPECT_EQ(Driver().OutClose(m_OutHandle), kMidiOk);
        }
    }

    MidiDriver& Driver() { return m_End->Driver(); }

    // Every buffer is prepared and then queued before InStart, so the first bytes that come in
    // already find a buffer.
    void OpenInput() {
        ASSERT_EQ(Driver().InOpen(static_cast<uint32_t>(m_In), m_InHandle,
                                  TestInputBuffers::Callback, m_Buffers.Instance()),
                  kMidiOk);
        for (int i = 0; i < TestInputBuffers::kCount; ++i) {
            ASSERT_EQ(Driver().InPrepare(m_InHandle, m_Buffers.Header(i)), kMidiOk);
            ASSERT_EQ(Driver().InAddBuffer(m_InHandle, m_Buffers.Header(i)), kMidiOk);
        }
        ASSERT_EQ(Driver().InStart(m_InHandle), kMidiOk);
    }

    void CloseInput() {
        // Reset comes first so that every queued buffer is handed back; without it InUnprepare
        // would find the buffers still queued, and InClose would find them too.
        ASSERT_EQ(Driver().InReset(m_InHandle), kMidiOk);
        for (int i = 0; i < TestInputBuffers::kCount; ++i) {
            ASSERT_EQ(Driver().InUnprepare(m_InHandle, m_Buffers.Header(i)), kMidiOk);
        }
        ASSERT_EQ(Driver().InClose(m_InHandle), kMidiOk);
    }

    void Send(Bytes& bytes, MidiHeader& header) {
        // The header points into `bytes`, so `bytes` must outlive the header's time in the driver.
        header.data = bytes.data();
        header.bufferLength = static_cast<uint32_t>(bytes.size());
        ASSERT_EQ(Driver().OutPrepare(m_OutHandle, &header), kMidiOk);
        ASSERT_EQ(Driver().OutLongMsg(m_OutHandle, &header), kMidiOk);
    }

    // What the far end has received, where the test can see it.
    void ExpectArrived(const std::vector<Bytes>& sent) {
        // Backends whose arrivals the test cannot see skip this check; the others are asked for as
        // many messages as were sent.
        if (m_End->SeesArrivals()) {
            EXPECT_EQ(m_End->Received(sent.size()), sent);
        }
    }

    // Until the driver gives the header back, as the ports poll for it.
    bool Released(MidiHeader& header) {
        // True once OutUnprepare succeeds, meaning the header has left the driver's queue.
        return WaitFor([&] { return Driver().OutUnprepare(m_OutHandle, &header) == kMidiOk; });
    }

    std::unique_ptr<FarEnd> m_End;
    int32_t m_Out = -1;
    int32_t m_In = -1;
    MidiHandle m_OutHandle = 0;
    MidiHandle m_InHandle = 0;
    TestInputBuffers m_Buffers;
};

TEST_P(DriverContract, OpensClosesAndOpensAgain) {
    OpenInput();
    CloseInput();
    const auto notices = m_Buffers.All();
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.front().message, kMimOpen);
    EXPECT_EQ(notices.back().message, kMimClose);
    // The input handle is closed, so it no longer names anything.
    EXPECT_EQ(Driver().InStart(m_InHandle), kMidiInvalidHandle);

    ASSERT_EQ(Driver().OutClose(m_OutHandle), kMidiOk);
    EXPECT_EQ(Driver().OutShortMsg(m_OutHandle, 0x90), kMidiInvalidHandle);
    // Zeroed before reopening, so a failed open leaves TearDown no stale handle to close.
    m_OutHandle = 0;
    ASSERT_EQ(Driver().OutOpen(static_cast<uint32_t>(m_Out), m_OutHandle), kMidiOk);
    MidiHandle none = 0;
    // Valid ids run from 0 to OutCount() - 1, so OutCount() is the first id past the end.
    EXPECT_EQ(Driver().OutOpen(Driver().OutCount(), none), kMidiBadDeviceId);
}

TEST_P(DriverContract, LongestDumpArrivesWholeAndReleasedOnlyOnceGone) {
    Bytes dump = TestVoiceDump("Longest", 4);
    ASSERT_EQ(dump.size(), 891u);
    MidiHeader header;
    Send(dump, header);
    // While it leaves the header stays the driver's; it comes back done.
    const MidiResult first = Driver().OutUnprepare(m_OutHandle, &header);
    // The dump may still be queued, or it may already have left by the time of this first try.
    EXPECT_TRUE(first == kMidiStillPlaying || first == kMidiOk) << first;
    ASSERT_TRUE(Released(header));
    // After release Done is set and InQueue is clear.
    EXPECT_EQ(header.flags & (MidiHeader::kDone | MidiHeader::kInQueue), MidiHeader::kDone);
    ExpectArrived({dump});
}

TEST_P(DriverContract, FiveDumpsInARowArriveInOrderEvenWhenClosedAtOnce) {
    std::vector<Bytes> dumps;
    for (int i = 0; i < 5; ++i) {
        // Sizes the dumps 4, 3, 2, 1, 4 for i = 0 to 4.
        dumps.push_back(TestVoiceDump("Row " + std::to_string(i), 4 - i % 4));
    }
    MidiHeader header;
    for (Bytes& dump : dumps) {
        Send(dump, header);
        // The one header is reused, so each dump must be released before the next Send overwrites
        // it.
        ASSERT_TRUE(Released(header));
    }
    // Closing right after the last send must not cut it short.
    ASSERT_EQ(Driver().OutClose(m_OutHandle), kMidiOk);
    m_OutHandle = 0;
    ExpectArrived(dumps);
}

TEST_P(DriverContract, IdentityRequestIsAnsweredIntoTheQueuedBuffers) {
    OpenInput();
    // The MIDI universal identity request.
    Bytes request = {0xF0, 0x7E, 0x01, 0x06, 0x01, 0xF7};
    MidiHeader header;
    Send(request, header);
    // Buffers() holds what the driver has handed back in filled input buffers.
    ASSERT_TRUE(WaitFor([&] { return !m_Buffers.Buffers().empty(); }));
    const Bytes reply = m_Buffers.Buffers().front();
    ASSERT_EQ(reply.size(), 15u);
    EXPECT_EQ(reply[0], 0xF0);
    EXPECT_EQ(reply[5], 0x43);  // the maker's code
    EXPECT_EQ(reply[14], 0xF7);
    ASSERT_TRUE(Released(header));
    CloseInput();
}

TEST_P(DriverContract, DeviceVanishingMidMessageLeavesThePortsUsable) {
    if (!GetParam().canVanish) {
        GTEST_SKIP() << GetParam().name << ": the built-in instrument cannot vanish";
    }
    OpenInput();
    Bytes dump = TestVoiceDump("Vanishing", 4);
    MidiHeader header;
    Send(dump, header);
    // The device goes away while the dump may still be on its way.
    m_End->Vanish();
    // Every step still answers: the message is given back, the ports close.
    ASSERT_TRUE(Released(header));
    Bytes more = TestVoiceDump("After", 1);
    MidiHeader next;
    next.data = more.data();
    next.bufferLength = static_cast<uint32_t>(more.size());
    ASSERT_EQ(Driver().OutPrepare(m_OutHandle, &next), kMidiOk);
    const MidiResult sent = Driver().OutLongMsg(m_OutHandle, &next);
    // The driver may accept the send or refuse it, but it must answer either way and still give
    // the header back.
    EXPECT_TRUE(sent == kMidiOk || sent == kMidiError) << sent;
    ASSERT_TRUE(Released(next));
    CloseInput();
}

// The audition's plays on channel 1, each closing its port right after its last note: every
// message handed over before the close reaches the instrument, the last one too.
struct ShortRun {
    // Names the run in the failure trace.
    const char* name;
    std::vector<uint8_t> notes;
    // Velocity 0 on note-on, which the "Release" run uses.
    uint8_t velocity;
};

const ShortRun kShortRuns[] = {
    {"Note", {60}, 64},
    {"Major", {60, 64, 67}, 64},
    {"Minor", {60, 63, 67}, 64},
    {"Trill", {60, 64, 67, 72}, 64},
    {"Release", {60, 63, 64, 67, 72}, 0},
};

TEST_P(DriverContract, LastShortMessagesBeforeCloseArrive) {
    for (const ShortRun& run : kShortRuns) {
        SCOPED_TRACE(run.name);
        // The previous run closed the output, so each run after the first reopens it.
        if (m_OutHandle == 0) {
            ASSERT_EQ(Driver().OutOpen(static_cast<uint32_t>(m_Out), m_OutHandle), kMidiOk);
        }
        // Earlier runs' messages are counted here so that only this run's tail is compared.
        const std::size_t before = m_End->Heard(0).size();
        std::vector<std::string> expected;
        for (const uint8_t note : run.notes) {
            const Bytes message = {0x90, note, run.velocity};
            expected.push_back(Described(message));
            // Packs status, note and velocity low byte first: note 60 at velocity 64 gives
            // 0x403C90.
            ASSERT_EQ(Driver().OutShortMsg(m_OutHandle, 0x90u | note << 8 | run.velocity << 16),
                      kMidiOk);
        }
        ASSERT_EQ(Driver().OutClose(m_OutHandle), kMidiOk);
        m_OutHandle = 0;
        if (!m_End->SeesArrivals()) {
            continue;
        }
        // Asks for the messages up to this run's last one, then compares only the slice after
        // `before`.
        const std::vector<std::string> heard = m_End->Heard(before + expected.size());
        EXPECT_EQ(std::vector<std::string>(heard.begin() + static_cast<std::ptrdiff_t>(before),
                                           heard.end()),
                  expected);
    }
}

// Each instantiation is named after its backend.
INSTANTIATE_TEST_SUITE_P(Backends, DriverContract, testing::ValuesIn(ContractBackends()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
