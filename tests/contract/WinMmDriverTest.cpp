#include <gtest/gtest.h>

#include "contract/ContractBackend.h"
#include "contract/LoopbackControls.h"
#include "midi/winmm/WinMmDriver.h"
#include "support/TestInputBuffers.h"

// What the WinMM backend adds to the contract, against the loopback winmm.dll: devices found by
// name, short messages both ways, and the system's codes as the ports see them.

namespace {

class WinMmDriverTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_Loopback.Present()) << "winmm.dll is not the loopback (WINEDLLOVERRIDES)";
        m_Loopback.plugIn();
        m_Driver.Refresh();
        ASSERT_EQ(m_Driver.OutName(0), LoopbackControls::kName);
        ASSERT_EQ(m_Driver.InName(0), LoopbackControls::kName);
        ASSERT_EQ(m_Driver.OutOpen(0, m_Out), kMidiOk);
    }

    void TearDown() override {
        if (m_Out != 0) {
            EXPECT_EQ(m_Driver.OutClose(m_Out), kMidiOk);
        }
    }

    const LoopbackControls m_Loopback = LoopbackControls::Find();
    WinMmDriver m_Driver;
    MidiHandle m_Out = 0;
};

TEST_F(WinMmDriverTest, ShortMessagesReachTheInstrumentAndComeBackAsData) {
    TestInputBuffers buffers;
    MidiHandle in = 0;
    ASSERT_EQ(m_Driver.InOpen(0, in, TestInputBuffers::Callback, buffers.Instance()), kMidiOk);
    ASSERT_EQ(m_Driver.InStart(in), kMidiOk);
    ASSERT_EQ(m_Driver.OutShortMsg(m_Out, 0x7F3C90), kMidiOk);
    ASSERT_EQ(m_Driver.OutShortMsg(m_Out, 0x003C80), kMidiOk);

    const auto data = [&] {
        std::vector<std::uintptr_t> packed;
        for (const auto& r : buffers.All()) {
            if (r.message == kMimData) {
                packed.push_back(r.param1);
            }
        }
        return packed;
    };
    ASSERT_TRUE(WaitFor([&] { return data().size() == 2; }));
    EXPECT_EQ(data(), (std::vector<std::uintptr_t>{0x7F3C90, 0x003C80}));
    EXPECT_EQ(m_Loopback.Received(), (std::vector<Bytes>{{0x90, 0x3C, 0x7F}, {0x80, 0x3C, 0x00}}));
    ASSERT_EQ(m_Driver.InClose(in), kMidiOk);
    EXPECT_EQ(buffers.All().back().message, kMimClose);
}

TEST_F(WinMmDriverTest, SystemCodesReachThePortsAsTheirOwn) {
    // One the ports name passes as it is.
    MidiHandle second = 0;
    EXPECT_EQ(m_Driver.OutOpen(0, second), kMidiAllocated);
    // One they do not (the device gone) is a driver error.
    m_Loopback.unplug();
    EXPECT_EQ(m_Driver.OutShortMsg(m_Out, 0x7F3C90), kMidiError);
    // Listed, but no longer there: not opened by a stale number.
    TestInputBuffers buffers;
    MidiHandle in = 0;
    EXPECT_EQ(m_Driver.InOpen(0, in, TestInputBuffers::Callback, buffers.Instance()),
              kMidiBadDeviceId);
}

}  // namespace
