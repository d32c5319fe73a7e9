#include "conversation/Audition.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "JobTestSupport.h"
#include "conversation/EXParams.h"
#include "voice/EXException.h"

namespace {

using Notes = std::vector<std::pair<int, int>>;  // (note, velocity) of channel-1 note ons

Notes NoteOns(const std::vector<int>& notes, int velocity) {
    Notes ons;
    for (const int note : notes) {
        ons.emplace_back(note, velocity);
    }
    return ons;
}

const Notes kReleased = NoteOns({60, 63, 64, 67, 72}, 0);

struct PlayCase {
    const char* name;
    void (Audition::*play)();
    std::vector<int> notes;
};

class AuditionTest : public VirtualInstrumentTest {
protected:
    void SetUp() override {
        VirtualInstrumentTest::SetUp();
        FillTestRecord(m_Job);
    }

    // What the instrument received once it has taken `count` messages (it takes them on a thread
    // of its own), a message of another kind as (-1, -1).
    Notes Received(size_t count) const {
        const auto patience = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (m_Instrument->ReceivedMessages().size() < count &&
               std::chrono::steady_clock::now() < patience) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return Received();
    }

    // What the instrument has received so far.
    Notes Received() const {
        Notes notes;
        for (const auto& message : m_Instrument->ReceivedMessages()) {
            notes.emplace_back(message.size() == 3 && message[0] == 0x90
                                   ? std::pair<int, int>(message[1], message[2])
                                   : std::pair<int, int>(-1, -1));
        }
        return notes;
    }

    // The error the step raised, as "FILE:LINE MESSAGE"; "" for none.
    static std::string Raised(const std::function<void()>& step) {
        std::string raised;
        EXException::Catch(step, [&raised](const EXException* error) {
            raised = std::string(error->m_SourceFile) + ":" + std::to_string(error->m_Line) + " " +
                     error->m_Message;
        });
        return raised;
    }

    EXParams m_Job;
};

class AuditionPlayTest : public AuditionTest, public testing::WithParamInterface<PlayCase> {};

// Each play sounds its notes at velocity 64 and leaves them sounding; the release silences every
// note a play can start, also when nothing sounds.
TEST_P(AuditionPlayTest, SoundsUntilReleased) {
    Audition audition(m_Job);
    (audition.*GetParam().play)();
    const Notes played = NoteOns(GetParam().notes, 64);
    EXPECT_EQ(Received(played.size()), played);
    EXPECT_EQ(m_Instrument->SoundingNotes().size(), GetParam().notes.size());
    audition.Release();
    Notes expected = played;
    expected.insert(expected.end(), kReleased.begin(), kReleased.end());
    EXPECT_EQ(Received(expected.size()), expected);
    EXPECT_TRUE(m_Instrument->SoundingNotes().empty());
    audition.Release();
    expected.insert(expected.end(), kReleased.begin(), kReleased.end());
    EXPECT_EQ(Received(expected.size()), expected);
}

INSTANTIATE_TEST_SUITE_P(Plays, AuditionPlayTest,
                         testing::Values(PlayCase{"Note", &Audition::PlayNote, {60}},
                                         PlayCase{"Major", &Audition::PlayMajorChord, {60, 64, 67}},
                                         PlayCase{"Minor", &Audition::PlayMinorChord, {60, 63, 67}},
                                         PlayCase{"Trill", &Audition::PlayTrill, {60, 64, 67, 72}}),
                         [](const testing::TestParamInfo<PlayCase>& info) {
                             return std::string(info.param.name);
                         });

// The trill pauses after each note but the last.
TEST_F(AuditionTest, TrillPausesBetweenItsNotes) {
    const auto start = std::chrono::steady_clock::now();
    Audition(m_Job).PlayTrill();
    EXPECT_GE(std::chrono::steady_clock::now() - start,
              std::chrono::milliseconds(3 * Audition::kTrillPause));
    EXPECT_EQ(Received(4), NoteOns({60, 64, 67, 72}, 64));
}

// A missing device stops a play before its first note, with the port's error.
TEST_F(AuditionTest, MissingDeviceRaisesBeforeAnyNote) {
    const struct {
        int32_t EXParams::*device;
        const char* module;
        const char* error;
    } cases[] = {
        {&EXParams::m_MidiInDevice, "MidiInWin.cpp:", " Cannot open MIDI device for input"},
        {&EXParams::m_MidiOutDevice, "MidiOutWin.cpp:", " sending MIDI message"}};
    for (const auto& missing : cases) {
        EXParams job;
        FillTestRecord(job);
        job.*missing.device = -1;
        for (const auto& play : {&Audition::PlayNote, &Audition::Release}) {
            const std::string raised = Raised([&job, play] { (Audition(job).*play)(); });
            EXPECT_EQ(raised.rfind(missing.module, 0), 0u) << raised;
            EXPECT_TRUE(raised.size() > std::strlen(missing.error) &&
                        raised.compare(raised.size() - std::strlen(missing.error),
                                       std::string::npos, missing.error) == 0)
                << raised;
        }
    }
    EXPECT_EQ(Received(), Notes());
}

}  // namespace
