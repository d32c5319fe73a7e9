/*
 * Writes a bank and exports some of its voices as dump files with .syx and .MID names in mixed
 * case. Those dumps, a copy of the bank, a file with a non-voice message and a text file named
 * .mid all go into banks. One VoiceIndex scan must list each dump voice under an M- slot and find
 * it by name text and by fingerprint. Only the non-MIDI file may be recorded as a problem, and a
 * second scan must read only that file again.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "LibraryFolder.h"
#include "library/BankReader.h"
#include "voice/VoiceBank.h"
#include "voice/VoiceDumpFile.h"
#include "voice/VoiceExport.h"

namespace {

namespace fs = std::filesystem;

// "Copy" carries the data of "Alpha Pad": the same voice under another name.
constexpr const char* kBank = R"(
voice I1-001 Pf "Alpha Pad"
common 1
element 0 101
voice I1-002 St "Beta Lead"
common 2
element 0 102
element 1 103
voice I1-003 Pf "Copy"
common 1
element 0 101
)";

// One search and its expected rows; sameAs names a dump file and slot whose voice's fingerprint is
// searched for.
struct DumpQuery {
    const char* label;
    const char* text;
    std::optional<std::pair<const char*, const char*>> sameAs;  // file and slot
    std::vector<std::string> rows;
};

class DumpFileIndexTest : public LibraryFolder {
protected:
    // The dumps of the bank's voices, as an export writes them to a file of that name.
    static void Export(const std::string& path, const std::vector<int>& voices) {
        VoiceBank bank;
        // Reads the source bank, so WriteBank must have written source/A.s1v first.
        bank.LoadBank("source/A.s1v");
        VoiceExport dumps;
        for (const int voice : voices) {
            dumps.Add(bank, voice);
        }
        // The format comes from the path's name, and the optional is used without a check, so only
        // names FormatOfName knows may be given.
        const std::vector<uint8_t> bytes = dumps.FileBytes(*VoiceExport::FormatOfName(path));
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    VoiceIndex m_Index{kIndexFile};
};

TEST_F(DumpFileIndexTest, FilesOfDumpsAreIndexedWithTheirSlots) {
    WriteBank("source/A.s1v", kBank);
    fs::create_directories("banks");
    // The bank is copied into banks so the scan finds a plain bank beside the dumps; source lies
    // outside every folder queried.
    fs::copy_file("source/A.s1v", "banks/A.s1v");
    Export("banks/two.syx", {0, 1});
    Export("banks/one.MID", {2});
    // Messages of other kinds only: a file with no voice, which is no problem.
    std::ofstream("banks/none.SYX") << "\xF0\x43\x10\x5B\xF7junk";
    std::ofstream("banks/text.mid") << "not a MIDI file";

    ScanReport report = m_Index.Update({"banks"});
    // Five files read: the bank, both dumps, the voiceless none.SYX and the failing text.mid.
    EXPECT_EQ(report.read, 5u);
    const std::vector<DumpQuery> queries = {
        {"every voice",
         "",
         std::nullopt,
         {"banks/A.s1v I1-001 Pf Alpha Pad", "banks/A.s1v I1-002 St Beta Lead",
          "banks/A.s1v I1-003 Pf Copy", "banks/one.MID M-001 Pf Copy",
          "banks/two.syx M-001 Pf Alpha Pad", "banks/two.syx M-002 St Beta Lead"}},
        {"by name",
         "beta",
         std::nullopt,
         {"banks/A.s1v I1-002 St Beta Lead", "banks/two.syx M-002 St Beta Lead"}},
        {"same data as a dump's voice",
         "",
         std::make_pair("banks/two.syx", "M-001"),
         {"banks/A.s1v I1-001 Pf Alpha Pad", "banks/A.s1v I1-003 Pf Copy",
          "banks/one.MID M-001 Pf Copy", "banks/two.syx M-001 Pf Alpha Pad"}},
    };
    for (const DumpQuery& c : queries) {
        SCOPED_TRACE(c.label);
        VoiceQuery query;
        query.text = c.text;
        query.folders = {"banks"};
        if (c.sameAs) {
            // The fingerprint is taken from the dump as BankReader reads it back. SlotNumber is
            // one-based, so M-001 becomes index 0.
            const BankRecord record = BankReader::Read(c.sameAs->first);
            query.sameAs =
                record.voices
                    .at(static_cast<size_t>(VoiceDumpFile::SlotNumber(c.sameAs->second) - 1))
                    .fingerprint;
        }
        EXPECT_EQ(Rows(m_Index.Find(query)), c.rows);
    }
    const std::vector<ScanProblem> problems = m_Index.Problems({"banks"});
    // Only text.mid is a problem; none.SYX, holding a message but no voice, is not.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].text, "Not a Standard MIDI File");

    // Only the problem is read again; the file without voices is remembered as such.
    report = m_Index.Update({"banks"});
    // Of the five files only text.mid is read again; the other four, none.SYX included, count as
    // unchanged.
    EXPECT_EQ(report.read, 1u);
    EXPECT_EQ(report.unchanged, 4u);
}

}  // namespace
