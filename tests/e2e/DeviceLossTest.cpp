#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "conversation/EXParams.h"
#include "conversation/JobLauncher.h"
#include "midi/MidiSystem.h"
#include "midi/jack/JackDriver.h"
#include "support/DoneCounter.h"
#include "support/ProcessResources.h"
#include "support/ScratchFolder.h"
#include "support/VirtualEx5Process.h"
#include "voice/EX5Patch.h"

// The instrument's JACK client dies, or stops and so stalls the server's graph, while a job uses it
// or after the program listed it and before a job opens it. The job must log what happened, end
// and signal within its time-outs and the open's limit, give back every thread and file it took,
// and the next job must find the instrument once it is back.

namespace {

constexpr uint32_t kJobLimitMs = 20000;
// The instrument answers after a second, so two tries leave room for a kill inside the job.
constexpr uint32_t kTries = 2;
// A stalled graph runs no process cycle, so what a job sends cannot leave.
constexpr char kStalledOutput[] = "Error 0x41 unpreparing MIDI out header\r\n";

struct LossCase {
    const char* name;
    bool send;
    bool stalled;  // stopped (SIGSTOP) rather than killed
    // What the instrument has printed when it is killed; empty: before the job starts.
    const char* killAfter;
    const char* logged;
    // The identification's result afterwards (the one before it is kept when the job fails
    // before asking).
    const char* instrumentText;
    // A killed client can hold the server's graph until the server notices it is gone, as a
    // stopped one does: then the job ends as with a stalled graph.
    bool mayStall = false;
};

void PrintTo(const LossCase& c, std::ostream* os) {
    *os << c.name;
}

std::string ReadLog() {
    std::ifstream file("Sonavist.log", std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::unique_ptr<EX5Patch> OneElementVoice() {
    auto patch = std::make_unique<EX5Patch>("AssemblPatch", 0);
    for (size_t e = 1; e < EX5Patch::kElementCount; ++e) {
        patch->m_Elements[e][0] = EX5Patch::kUnusedElement;
    }
    return patch;
}

// A JACK driver listing the devices once, as the window lists them when it opens, installed with
// the settings pointing at the instrument.
void InstallListing(const VirtualEx5Process& instrument, Settings& settings) {
    auto driver = std::make_shared<JackDriver>();
    settings.m_MidiOut = instrument.OutputIndex(*driver);
    settings.m_MidiIn = instrument.InputIndex(*driver);
    ASSERT_GE(settings.m_MidiOut, 0);
    ASSERT_GE(settings.m_MidiIn, 0);
    MidiSystem::Install(driver);
}

bool Identify(JobLauncher& launcher, const Settings& settings) {
    return launcher.LaunchIdentify(settings) && launcher.WaitFor(kJobLimitMs);
}

class DeviceLoss : public testing::TestWithParam<LossCase> {
protected:
    void SetUp() override {
        m_Folder.MakeCurrent();
        ASSERT_TRUE(m_Instrument->WaitReady()) << m_Instrument->Output();
        ASSERT_NO_FATAL_FAILURE(InstallListing(*m_Instrument, m_Settings));
        // The send waits a second, so that the kill lands inside the job.
        m_Settings.m_MidiDelay = 1000;
    }
    void TearDown() override { MidiSystem::Install(nullptr); }

    void Lose() {
        if (GetParam().stalled) {
            m_Instrument->Signal(SIGSTOP);
        } else {
            m_Instrument->Stop(SIGKILL);
        }
    }
    // Back under the same name: the devices listed before lead to it again.
    void Recover() {
        if (GetParam().stalled) {
            m_Instrument->Signal(SIGCONT);
        } else {
            m_Instrument = std::make_unique<VirtualEx5Process>();
        }
        ASSERT_TRUE(m_Instrument->WaitReady()) << m_Instrument->Output();
    }

    ScratchFolder m_Folder{"sonavist-loss-" + std::string(GetParam().name)};
    std::unique_ptr<VirtualEx5Process> m_Instrument =
        std::make_unique<VirtualEx5Process>(std::vector<std::string>{"--latency", "1000"});
    Settings m_Settings = Settings::Defaults();
};

TEST_P(DeviceLoss, JobLogsEndsAndSignalsAndTheNextFindsTheInstrumentBack) {
    const LossCase& c = GetParam();
    EXParams record;
    DoneCounter done;
    JobLauncher launcher(record, &done, &done);
    launcher.SetTiming(JobLauncher::kTimeout, kTries);
    // A first job makes whatever the process makes once, and answers as it should.
    ASSERT_TRUE(Identify(launcher, m_Settings));
    ASSERT_STREQ(record.m_InstrumentText, "EX5");
    const ProcessResources before = ProcessResources::Now();
    // Only a dead instrument stays silent now, so the identification may give up soon.
    launcher.SetTiming(300, kTries);

    const std::string killAfter = c.killAfter;
    const std::size_t printed = m_Instrument->Output().size();
    if (killAfter.empty()) {
        Lose();
    }
    ASSERT_TRUE(c.send ? launcher.LaunchSendVoice(m_Settings, OneElementVoice())
                       : launcher.LaunchIdentify(m_Settings));
    if (!killAfter.empty()) {
        ASSERT_TRUE(m_Instrument->WaitOutput(killAfter, printed)) << m_Instrument->Output();
        Lose();
    }
    ASSERT_TRUE(launcher.WaitFor(kJobLimitMs));
    EXPECT_EQ(done.m_Done, 2);
    const std::string log = ReadLog();
    const bool stalled = c.mayStall && log.find(kStalledOutput) != std::string::npos;
    EXPECT_NE(log.find(stalled ? kStalledOutput : c.logged), std::string::npos) << log;
    EXPECT_STREQ(record.m_InstrumentText, stalled ? "EX5" : c.instrumentText);
    const ProcessResources after = ProcessResources::Now();
    EXPECT_TRUE(after.Within(before)) << after << " after the job, " << before << " before\n"
                                      << ProcessResources::FileNames();

    Recover();
    record.m_InstrumentText[0] = '\0';
    launcher.SetTiming(JobLauncher::kTimeout, kTries);
    ASSERT_TRUE(Identify(launcher, m_Settings));
    EXPECT_STREQ(record.m_InstrumentText, "EX5") << ReadLog();
    EXPECT_EQ(done.m_Done, 3);
}

INSTANTIATE_TEST_SUITE_P(
    Killed, DeviceLoss,
    testing::Values(LossCase{"IdentifyAwaitingTheReply", false, false,
                             "identity request for device 1", " No reply to ID request\r\n",
                             "No reply to ID request.", true},
                    LossCase{"SendInItsWait", true, false, "elements, checksum ok",
                             "SendSysexVoice confirms: Voice sent\n", "EX5"},
                    LossCase{"IdentifyBeforeOpening", false, false, "",
                             "Cannot open MIDI device for input\r\n", "EX5"},
                    LossCase{"SendBeforeOpening", true, false, "",
                             "Cannot open MIDI device for input\r\n", "EX5"}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Stopped, DeviceLoss,
    testing::Values(LossCase{"IdentifyAwaitingTheReply", false, true,
                             "identity request for device 1", kStalledOutput, "EX5"},
                    LossCase{"SendInItsWait", true, true, "elements, checksum ok",
                             "SendSysexVoice confirms: Voice sent\n", "EX5"},
                    LossCase{"IdentifyBeforeOpening", false, true, "", kStalledOutput, "EX5"},
                    LossCase{"SendBeforeOpening", true, true, "", kStalledOutput, "EX5"}),
    [](const auto& info) { return std::string(info.param.name); });

// The JACK server itself goes away while the instrument is about to answer, and comes back.
class ServerLoss : public testing::Test {
protected:
    // A server of its own, so that the other tests' server stays up.
    void SetUp() override {
        m_Folder.MakeCurrent();
        setenv("JACK_DEFAULT_SERVER", ("sonavist-return-" + std::to_string(getpid())).c_str(), 1);
        ASSERT_TRUE(Server("start"));
    }
    void TearDown() override {
        MidiSystem::Install(nullptr);
        m_Instrument.reset();
        Server("stop");
    }

    bool Server(const std::string& action) {
        const std::string command =
            std::string(SONAVIST_JACK_FIXTURE) + " " + action + " " + m_Folder.File("server");
        return std::system(command.c_str()) == 0;
    }
    // The instrument started afresh, and the devices it has as the window lists them.
    void StartInstrument(const std::vector<std::string>& options) {
        m_Instrument = std::make_unique<VirtualEx5Process>(options);
        ASSERT_TRUE(m_Instrument->WaitReady()) << m_Instrument->Output();
        ASSERT_NO_FATAL_FAILURE(InstallListing(*m_Instrument, m_Settings));
    }

    ScratchFolder m_Folder{"sonavist-server-loss"};
    std::unique_ptr<VirtualEx5Process> m_Instrument;
    Settings m_Settings = Settings::Defaults();
};

TEST_F(ServerLoss, JobEndsAndTheNextFindsTheInstrumentOnTheServerBack) {
    EXParams record;
    DoneCounter done;
    JobLauncher launcher(record, &done, &done);
    launcher.SetTiming(JobLauncher::kTimeout, kTries);
    ASSERT_NO_FATAL_FAILURE(StartInstrument({"--latency", "1000"}));
    ASSERT_TRUE(Identify(launcher, m_Settings));
    ASSERT_STREQ(record.m_InstrumentText, "EX5");

    const std::size_t printed = m_Instrument->Output().size();
    ASSERT_TRUE(launcher.LaunchIdentify(m_Settings));
    ASSERT_TRUE(m_Instrument->WaitOutput("identity request for device 1", printed));
    ASSERT_TRUE(Server("stop"));
    ASSERT_TRUE(launcher.WaitFor(kJobLimitMs));
    EXPECT_EQ(done.m_Done, 2);
    EXPECT_STREQ(record.m_InstrumentText, "No reply to ID request.") << ReadLog();

    ASSERT_TRUE(Server("start"));
    ASSERT_NO_FATAL_FAILURE(StartInstrument({}));
    record.m_InstrumentText[0] = '\0';
    ASSERT_TRUE(Identify(launcher, m_Settings));
    EXPECT_STREQ(record.m_InstrumentText, "EX5") << ReadLog();
    EXPECT_EQ(done.m_Done, 3);
}

}  // namespace
