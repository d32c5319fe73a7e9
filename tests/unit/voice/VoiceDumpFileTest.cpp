/*
 * Checks that voice dumps are found in raw System Exclusive files and in Standard MIDI Files. Dump
 * wraps a piano voice in a dump, Changed alters one byte and redoes the checksum, and Event, Track
 * and MidiFile wrap dumps in a MIDI file. StreamTest writes each case to disk, loads it through
 * VoiceDumpFile and compares the rows that FillVoiceList reports. The other tests cover
 * VoiceDump's unpack and classify and VoiceDumpFile's slot limit, refusals and failed loads.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "support/ScratchFolder.h"
#include "support/TestVoiceDump.h"
#include "voice/EX5Patch.h"
#include "voice/EXException.h"
#include "voice/VoiceDump.h"
#include "voice/VoiceDumpFile.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Category written to byte 12 of each voice; it shows as Pf in the rows.
constexpr uint8_t kPiano = 1;

Bytes Dump(const std::string& name, int elements = 1) {
    Bytes voice = TestVoiceBytes(name, elements);
    voice[12] = kPiano;
    return TestVoiceDumpOf(voice);
}

// Sums the bytes from index 4 up to the checksum, leaving out the checksum and closing F7, and
// stores what brings the total's low seven bits to zero: a sum ending 0x05 gives 0x7B, one ending
// 0x00 gives 0.
void FixChecksum(Bytes& dump) {
    unsigned sum = 0;
    for (size_t i = 4; i + 2 < dump.size(); ++i) {
        sum += dump[i];
    }
    dump[dump.size() - 2] = static_cast<uint8_t>((128 - (sum & 0x7F)) & 0x7F);
}

// The same dump with another byte at `at` and, unless told, its checksum made right again.
Bytes Changed(Bytes dump, size_t at, uint8_t value, bool fixChecksum = true) {
    dump[at] = value;
    if (fixChecksum) {
        FixChecksum(dump);
    }
    return dump;
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

Bytes Head(const Bytes& bytes, size_t count) {
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count));
}

// A MIDI variable-length quantity: seven bits per byte, most significant first, bit 7 set on all
// but the last; 200 becomes 0x81 0x48.
Bytes Number(size_t value) {
    Bytes out = {static_cast<uint8_t>(value & 0x7F)};
    while (value >>= 7) {
        out.insert(out.begin(), static_cast<uint8_t>(0x80 | (value & 0x7F)));
    }
    return out;
}

// A System Exclusive event at delta 0: F0 (or F7 for an escape), the count, the bytes after
// the message's F0, its closing F7 left off unless told.
Bytes Event(const Bytes& message, bool withEnd, uint8_t status = 0xF0) {
    // Drops the message's F0, which the status byte stands for, and its closing F7 unless withEnd.
    const Bytes body(message.begin() + 1, message.end() - (withEnd ? 0 : 1));
    return Join({{0x00, status}, Number(body.size()), body});
}

Bytes Track(const Bytes& events) {
    // Appends the end-of-track meta event; the chunk length is big-endian over four bytes.
    const Bytes body = Join({events, {0x00, 0xFF, 0x2F, 0x00}});
    const size_t n = body.size();
    return Join({{'M', 'T', 'r', 'k', static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16),
                  static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)},
                 body});
}

Bytes MidiFile(uint8_t format, std::initializer_list<Bytes> tracks) {
    // Header chunk of length 6: format, track count in the low byte, and division 0x01E0, 480
    // ticks per quarter note.
    Bytes file = {'M',  'T', 'h', 'd',    0, 0,
                  0,    6,   0,   format, 0, static_cast<uint8_t>(tracks.size()),
                  0x01, 0xE0};
    for (const Bytes& track : tracks) {
        file = Join({file, Track(track)});
    }
    return file;
}

std::vector<std::string> Rows(const VoiceDumpFile& file) {
    std::vector<std::string> rows;
    file.FillVoiceList([&rows](const std::string& row) { rows.push_back(row); });
    return rows;
}

// Rows as accepted piano voices show them, slots counted M-001 onward in order.
std::vector<std::string> PianoRows(std::initializer_list<const char*> names) {
    std::vector<std::string> rows;
    for (const char* name : names) {
        char slot[8];
        std::snprintf(slot, sizeof slot, "M-%03zu", rows.size() + 1);
        rows.push_back(std::string("Pf\t") + slot + '\t' + name);
    }
    return rows;
}

struct StreamCase {
    const char* name;
    const char* file;
    Bytes bytes;
    std::vector<std::string> rows;
};

void PrintTo(const StreamCase& c, std::ostream* out) {
    *out << c.name;
}

class StreamTest : public testing::TestWithParam<StreamCase> {};

TEST_P(StreamTest, VoicesOfTheFile) {
    const StreamCase& c = GetParam();
    ScratchFolder folder;
    const std::string path = folder.File(c.file);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(c.bytes.data()),
               static_cast<std::streamsize>(c.bytes.size()));
    VoiceDumpFile file;
    file.Load(path);
    EXPECT_EQ(Rows(file), c.rows);
}

// Sixteen dumps with device numbers 0 to 15, each checksum fixed.
Bytes DeviceNumbers() {
    Bytes all;
    for (uint8_t device = 0; device < 16; ++device) {
        all = Join({all, Changed(Dump("D"), 2, device)});
    }
    return all;
}

const Bytes kA = Dump("A");
const Bytes kB = Dump("B", 4);

// Bytes outside a dump are skipped, and a dump broken by a status byte, a new F0 or the file's end
// is dropped. A bad checksum, another maker or model, device 0x10, or 0 or 5 elements lose the
// dump, while any address passes. In count_not_length the added zero keeps the sum right, so only
// the count disagrees with the length. In MIDI files the F7 may be missing, an F7 escape is no
// dump, tracks are read in order, and a cut track keeps what came before.
INSTANTIATE_TEST_SUITE_P(
    Streams, StreamTest,
    testing::Values(
        StreamCase{"junk_between", "a.syx",
                   Join({{0x00, 0x90, 0x3C, 0x40, 0xF7}, kA, {0xFE, 0x12}, kB, {0x7F}}),
                   PianoRows({"A", "B"})},
        StreamCase{"status_inside", "a.syx", Join({Head(kB, 100), {0x90}, kA, Head(kB, 50), kA}),
                   PianoRows({"A", "A"})},
        StreamCase{"cut_off_tail", "a.syx", Join({kA, Head(kB, kB.size() - 1)}), PianoRows({"A"})},
        StreamCase{"every_byte_count", "a.syx",
                   Join({Dump("1", 1), Dump("2", 2), Dump("3", 3), Dump("4", 4)}),
                   PianoRows({"1", "2", "3", "4"})},
        StreamCase{"no_elements_or_five", "a.syx", Join({Dump("0", 0), Dump("5", 5)}), {}},
        StreamCase{"wrong_checksum",
                   "a.syx",
                   Changed(kA, kA.size() - 2, kA[kA.size() - 2] ^ 1, false),
                   {}},
        StreamCase{"another_maker", "a.syx", Changed(kA, 1, 0x41), {}},
        StreamCase{"another_model", "a.syx", Changed(kA, 3, 0x5C), {}},
        StreamCase{"device_numbers", "a.syx", Join({DeviceNumbers(), Changed(kA, 2, 0x10)}),
                   PianoRows({"D", "D", "D", "D", "D", "D", "D", "D", "D", "D", "D", "D", "D", "D",
                              "D", "D"})},
        StreamCase{"odd_address", "a.syx", Changed(Changed(Changed(kA, 6, 0x7F), 7, 0x01), 8, 0x55),
                   PianoRows({"A"})},
        StreamCase{"count_not_length",
                   "a.syx",
                   Join({Head(kA, kA.size() - 2), {0x00, kA[kA.size() - 2], 0xF7}}),
                   {}},
        StreamCase{"name_case", "A.SyX", kA, PianoRows({"A"})},
        StreamCase{"mid_with_and_without_end", "a.mid",
                   MidiFile(0, {Join({Event(kA, true),
                                      {0x00, 0x90, 0x3C, 0x40, 0x10, 0x3C, 0x00},
                                      Event(kB, false)})}),
                   PianoRows({"A", "B"})},
        StreamCase{"mid_escape_is_no_message", "b.MID",
                   MidiFile(0, {Join({Event(kA, true, 0xF7), Event(kB, true)})}), PianoRows({"B"})},
        StreamCase{"mid_format_1_two_tracks", "c.mid",
                   MidiFile(1, {Event(kB, true), Join({Event(kA, false), Event(kB, false)})}),
                   PianoRows({"B", "A", "B"})},
        StreamCase{"mid_cut_off_track", "d.mid",
                   Head(MidiFile(0, {Join({Event(kA, true), Event(kB, true)})}), 30 + kA.size()),
                   PianoRows({"A"})}),
    [](const testing::TestParamInfo<StreamCase>& info) { return std::string(info.param.name); });

// The blocks come back as they went in, and the dump rebuilt from them is the one the
// instrument is sent for any voice: device 0, address 40 00 00.
TEST(VoiceDumpTest, UnpacksWhatWasPackedAndRebuildsTheSentDump) {
    for (int elements = 1; elements <= 4; ++elements) {
        const Bytes voice = TestVoiceBytes("Round", elements);
        // Device 0x0F and byte 6 set to 0x11, checksum fixed, so the rebuilt dump must reset both
        // to match.
        const Bytes received = Changed(Changed(TestVoiceDumpOf(voice), 2, 0x0F), 6, 0x11);
        const std::optional<VoiceDump> dump = VoiceDump::Unpack(received);
        ASSERT_TRUE(dump);
        ASSERT_EQ(dump->m_Elements.size(), static_cast<size_t>(elements));
        // The common block is the voice's leading bytes and the last element its final
        // kElementSize bytes.
        EXPECT_TRUE(std::equal(dump->m_Common.begin(), dump->m_Common.end(), voice.begin()));
        EXPECT_TRUE(std::equal(dump->m_Elements.back().begin(), dump->m_Elements.back().end(),
                               voice.end() - EX5Patch::kElementSize));
        EX5Patch patch("x", 0);
        ASSERT_TRUE(dump->FillPatch(patch));
        const uint8_t* rebuilt = patch.BuildDump();
        EXPECT_EQ(Bytes(rebuilt, rebuilt + patch.GetDumpLength()), TestVoiceDumpOf(voice));
    }
}

TEST(VoiceDumpTest, ClassifiesAChecksumFailureApart) {
    EXPECT_EQ(VoiceDump::Classify(kA), VoiceDump::Kind::Voice);
    // A flipped data byte with the checksum left stale is BadChecksum, not Other.
    EXPECT_EQ(VoiceDump::Classify(Changed(kA, 20, kA[20] ^ 1, false)),
              VoiceDump::Kind::BadChecksum);
    // A well-formed System Exclusive message that is no voice dump, and an empty one, are both
    // Other.
    EXPECT_EQ(VoiceDump::Classify(Bytes{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}),
              VoiceDump::Kind::Other);
    EXPECT_EQ(VoiceDump::Classify(Bytes{}), VoiceDump::Kind::Other);
}

TEST(VoiceDumpFileTest, SlotsStopAt999AndCountTheRest) {
    VoiceDumpFile file;
    // Of 1001 copies, slots stop at M-999 and the two beyond are only counted.
    file.SetMessages(std::vector<Bytes>(1001, kA));
    EXPECT_EQ(file.VoiceCount(), 999);
    EXPECT_EQ(file.DumpsLeftOut(), 2);
    EXPECT_EQ(file.VoiceRow(998), "Pf\tM-999\tA");
    EXPECT_EQ(file.VoiceOfSlot("M-999"), 998);
    EXPECT_EQ(file.VoiceOfRow("Pf\tM-999\tA"), 998);
    // A slot must be an uppercase M- and exactly three digits from 001 to 999.
    for (const char* slot : {"M-000", "M-1000", "M-01", "I1-001", "m-001", "M-0x1"}) {
        EXPECT_EQ(file.VoiceOfSlot(slot), -1) << slot;
    }
    // SetMessages replaces the earlier voices and the left-out count.
    file.SetMessages({kB});
    EXPECT_EQ(file.VoiceOfSlot("M-002"), -1);
    EXPECT_EQ(file.DumpsLeftOut(), 0);
}

// Drum voices and voices without an element in use are refused as a bank's are.
TEST(VoiceDumpFileTest, RefusesAsABankDoes) {
    Bytes drums = TestVoiceBytes("Kit", 1);
    // Category 17 makes it a drum voice.
    drums[12] = 17;
    Bytes unused = TestVoiceBytes("Empty", 1);
    // Marks the only element unused.
    unused[236] = EX5Patch::kUnusedElement;
    VoiceDumpFile file;
    file.SetMessages({TestVoiceDumpOf(drums), TestVoiceDumpOf(unused)});
    const char* refusal = nullptr;
    EXPECT_FALSE(file.TryPatchForRow(file.VoiceRow(0), &refusal));
    EXPECT_STREQ(refusal, VoiceSource::kNoDrumsText);
    EXPECT_FALSE(file.TryPatchForRow(file.VoiceRow(1), &refusal));
    EXPECT_STREQ(refusal, VoiceSource::kAssemblyProblemText);
}

// A failed load raises and keeps the voices read before.
TEST(VoiceDumpFileTest, BadFilesRaiseAndChangeNothing) {
    ScratchFolder folder;
    std::ofstream(folder.File("not.mid")) << "MThx, not a MIDI file";
    VoiceDumpFile file;
    file.SetMessages({kA});
    for (const std::string& name : {std::string("not.mid"), std::string("missing.syx")}) {
        std::string message;
        // Catch returns false when the call raises, handing the exception to the second function.
        EXPECT_FALSE(EXException::Catch([&] { file.Load(folder.File(name)); },
                                        [&](const EXException* e) { message = e->m_Message; }));
        EXPECT_EQ(message,
                  name == "not.mid" ? "Not a Standard MIDI File" : "Cannot open input file #1");
        // The voice set before the failed load is still listed.
        EXPECT_EQ(Rows(file), PianoRows({"A"}));
    }
}

}  // namespace
