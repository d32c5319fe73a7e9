/*
 * Checks searches over a VoiceIndex built from bank files that WriteBank puts under "banks". Each
 * test writes its banks and calls Update on that folder before it queries, because Find, Each and
 * MatchPages read the index that Update built. The parameterised test turns a SearchCase into a
 * VoiceQuery and compares the rows that Rows formats, in order. That query holds text, category,
 * showInits, folders and, when the case names a slot, the fingerprint of that slot in the first
 * bank. The other tests check that a folder selects exactly the paths under it, that Each resumes
 * after a MatchKey, and that MatchPages' pages joined together equal one Find.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "LibraryFolder.h"
#include "library/BankReader.h"
#include "library/MatchPages.h"

namespace {

// Two banks; "Copy" in the second carries the same data as "Velvet Grand" in the first.
constexpr const char* kFirst = R"(
voice I1-001 Pf "Velvet Grand"
common 1
element 0 101
voice I1-002 St "GRAND Strngs"
common 2
element 0 102
element 1 103
voice I1-003 Pf "grandish"
common 3
voice I1-010 xx "Uncat"
voice I1-020 Pf "Init Voice"
voice I1-021 Pf "Init Voicexx"
voice I1-022 Pf "init voice"
voice I1-030 Pf "Caf)"
                               "\xE9"
                               R"("
voice I2-128 Dr "Kit"
common 4
element 0 104
)";

// Second bank, in a subfolder. "Copy" repeats the common and element lines of I1-001 in the first
// bank, so it shares that voice's fingerprint. "Velvet Grand" here shares the name but adds
// element 1, so a text search finds it and a same-data search does not.
constexpr const char* kSecond = R"(
voice I1-005 Pf "Copy"
common 1
element 0 101
voice I1-006 St "Velvet Grand"
common 1
element 0 101
element 1 105
)";

// One search and its expected result.
struct SearchCase {
    const char* label;
    const char* text;
    const char* category;
    bool showInits;
    const char* sameAsSlot;  // of the first bank, or none
    // Folders the search is limited to, written as a user might write them, with "." or ".." parts
    // and trailing slashes.
    std::vector<std::string> folders;
    // Expected matches in the order Find gives them: by bank path, then by slot within a bank.
    std::vector<std::string> rows;
};

// Lets gtest name a case by its label instead of printing the struct's bytes.
void PrintTo(const SearchCase& c, std::ostream* os) {
    *os << c.label;
}

// Takes WriteBank, kIndexFile and Rows from LibraryFolder, and its cases from
// INSTANTIATE_TEST_SUITE_P below.
class VoiceSearchTest : public LibraryFolder, public testing::WithParamInterface<SearchCase> {};

TEST_P(VoiceSearchTest, FindsTheVoicesOfTheQuery) {
    WriteBank("banks/A.s1v", kFirst);
    WriteBank("banks/sub/B.s1v", kSecond);
    VoiceIndex index(kIndexFile);
    index.Update({"banks"});
    const SearchCase& c = GetParam();
    VoiceQuery query;
    query.text = c.text;
    query.category = c.category;
    query.showInits = c.showInits;
    query.folders = c.folders;
    // Only cases that name a slot search by data. The fingerprint is read straight from the bank
    // file with BankReader, not from the index, so the matches show that both agree on it.
    if (c.sameAsSlot) {
        const BankRecord record = BankReader::Read("banks/A.s1v");
        // VoiceIndexFromSlot turns a slot name such as "I1-001" into a position in record.voices.
        query.sameAs = record.voices[VoiceBank::VoiceIndexFromSlot(c.sameAsSlot)].fingerprint;
    }
    EXPECT_EQ(Rows(index.Find(query)), c.rows);
}

// The folder list of most cases: the whole tree, so both banks are searched.
const std::vector<std::string> kBanks = {"banks"};
// What an empty search of the first bank shows with inits hidden, in slot order. Slots the
// description leaves out are absent, as are I1-020 and I1-021. I1-022, spelled in lower case,
// stays.
const std::vector<std::string> kAllOfFirst = {
    "banks/A.s1v I1-001 Pf Velvet Grand", "banks/A.s1v I1-002 St GRAND Strngs",
    "banks/A.s1v I1-003 Pf grandish",     "banks/A.s1v I1-010 xx Uncat",
    "banks/A.s1v I1-022 Pf init voice",   "banks/A.s1v I1-030 Pf Caf\xE9",
    "banks/A.s1v I2-128 Dr Kit"};

// Every visible row of both banks. The second bank's rows come last because "banks/A.s1v" sorts
// before "banks/sub/B.s1v".
const std::vector<std::string> kEvery = [] {
    std::vector<std::string> rows = kAllOfFirst;
    rows.push_back("banks/sub/B.s1v I1-005 Pf Copy");
    rows.push_back("banks/sub/B.s1v I1-006 St Velvet Grand");
    return rows;
}();

// Text is folded and matched as a substring of the name. "GrAnD" finds "Velvet Grand", "GRAND
// Strngs" and "grandish", and "t g" crosses the blank in "Velvet Grand". Folders are normalised
// first: "banks/./sub/" is the subfolder, and "banks/sub/../A.s1v/.." is the whole tree.
// "banks/su" selects nothing even though it is a prefix of a folder. Naming a folder and its
// subfolder still gives each voice once. A same-data search on "I1-050", a slot kFirst does not
// describe, gives nothing while inits are hidden.
INSTANTIATE_TEST_SUITE_P(
    Queries, VoiceSearchTest,
    testing::Values(
        SearchCase{"case and substring",
                   "GrAnD",
                   "",
                   false,
                   nullptr,
                   kBanks,
                   {"banks/A.s1v I1-001 Pf Velvet Grand", "banks/A.s1v I1-002 St GRAND Strngs",
                    "banks/A.s1v I1-003 Pf grandish", "banks/sub/B.s1v I1-006 St Velvet Grand"}},
        SearchCase{
            "spans a blank",
            "t g",
            "",
            false,
            nullptr,
            kBanks,
            {"banks/A.s1v I1-001 Pf Velvet Grand", "banks/sub/B.s1v I1-006 St Velvet Grand"}},
        // Names sit side by side in the index: the end of one and the start of the next never
        // make a match.
        SearchCase{"never across two names", "strngsgr", "", false, nullptr, kBanks, {}},
        SearchCase{"whole twelve bytes",
                   "grand strngs",
                   "",
                   false,
                   nullptr,
                   kBanks,
                   {"banks/A.s1v I1-002 St GRAND Strngs"}},
        // Typed in UTF-8, or in Latin-1 bytes; Latin-1 letters fold as ASCII ones do.
        SearchCase{"Latin-1 letters fold",
                   "CAF\xC3\x89",
                   "",
                   false,
                   nullptr,
                   kBanks,
                   {"banks/A.s1v I1-030 Pf Caf\xE9"}},
        SearchCase{"Latin-1 bytes fold",
                   "CAF\xC9",
                   "",
                   false,
                   nullptr,
                   kBanks,
                   {"banks/A.s1v I1-030 Pf Caf\xE9"}},
        SearchCase{"beyond Latin-1", "caf\xE2\x82\xAC", "", false, nullptr, kBanks, {}},
        SearchCase{"Latin-1 byte as it is",
                   "\xE9",
                   "",
                   false,
                   nullptr,
                   kBanks,
                   {"banks/A.s1v I1-030 Pf Caf\xE9"}},
        SearchCase{"empty text, one folder",
                   "",
                   "",
                   false,
                   nullptr,
                   {"banks/./sub/"},
                   {"banks/sub/B.s1v I1-005 Pf Copy", "banks/sub/B.s1v I1-006 St Velvet Grand"}},
        SearchCase{"folder given twice",
                   "copy",
                   "",
                   false,
                   nullptr,
                   {"banks", "banks/sub"},
                   {"banks/sub/B.s1v I1-005 Pf Copy"}},
        SearchCase{"folder that is only a prefix", "", "", false, nullptr, {"banks/su"}, {}},
        SearchCase{"inits left out", "", "", false, nullptr, {"banks/sub/../A.s1v/.."}, kEvery},
        SearchCase{"inits shown",
                   "init",
                   "Pf",
                   true,
                   nullptr,
                   kBanks,
                   {"banks/A.s1v I1-020 Pf Init Voice", "banks/A.s1v I1-021 Pf Init Voicexx",
                    "banks/A.s1v I1-022 Pf init voice"}},
        SearchCase{"category", "", "Dr", false, nullptr, kBanks, {"banks/A.s1v I2-128 Dr Kit"}},
        SearchCase{
            "uncategorised", "", "xx", false, nullptr, kBanks, {"banks/A.s1v I1-010 xx Uncat"}},
        SearchCase{"same data whatever the name",
                   "",
                   "",
                   false,
                   "I1-001",
                   kBanks,
                   {"banks/A.s1v I1-001 Pf Velvet Grand", "banks/sub/B.s1v I1-005 Pf Copy"}},
        SearchCase{"same data and text",
                   "cop",
                   "",
                   false,
                   "I1-001",
                   kBanks,
                   {"banks/sub/B.s1v I1-005 Pf Copy"}},
        SearchCase{"same data, inits hidden", "", "", false, "I1-050", kBanks, {}}));

// kFirst names nine slots (I1-001, 002, 003, 010, 020, 021, 022, 030 and I2-128), so the expected
// count is 256 - 9 = 247.
TEST_F(LibraryFolder, InitVoicesShareOneFingerprint) {
    WriteBank("banks/A.s1v", kFirst);
    VoiceIndex index(kIndexFile);
    index.Update({"banks"});
    // Fields in order: text, folders, category, showInits, and the sameAs fingerprint, here taken
    // from position 49 of the first bank.
    VoiceQuery query{
        "", {"banks"}, "xx", true, BankReader::Read("banks/A.s1v").voices[49].fingerprint};
    // Every slot the description leaves out, less the ones it names.
    EXPECT_EQ(index.Find(query).size(), 256u - 9u);
}

// Folders whose names begin alike, and names with any bytes: a folder's range of paths holds
// its banks and nothing else, however the folder is written.
TEST_F(LibraryFolder, FolderSelectsItsBanksByPathRange) {
    // Folder names that share the prefix "b". The next byte sorts either before '/' (blank, '.',
    // 0x01) or after it ('0', 0xFF). "b/\n" is a folder nested inside "b". A search of "banks/b"
    // must take the nested folder and none of the neighbours.
    const std::vector<std::string> folders = {"b", "b c", "b0", "b.", "b\x01", "b\xFF", "b/\n"};
    for (size_t i = 0; i < folders.size(); ++i) {
        // Each bank holds one voice named after its folder's index, so a row shows which folder it
        // came from.
        WriteBank("banks/" + folders[i] + "/x.s1v",
                  "voice I1-001 Pf \"Bank " + std::to_string(i) + "\"\n");
    }
    VoiceIndex index(kIndexFile);
    index.Update({"banks"});
    const std::string b = "banks/b/x.s1v I1-001 Pf Bank 0";
    const std::string nested = "banks/b/\n/x.s1v I1-001 Pf Bank 6";
    // The nested bank sorts first because its path goes on with '\n', a byte below the 'x' of
    // "x.s1v".
    EXPECT_EQ(Rows(index, "", {"banks/b"}), (std::vector<std::string>{nested, b}));
    EXPECT_EQ(Rows(index, "", {"banks/b/"}), (std::vector<std::string>{nested, b}));
    // An absolute path with a trailing "/./" names the same folder.
    EXPECT_EQ(Rows(index, "", {Absolute("banks/b") + "/./"}),
              (std::vector<std::string>{nested, b}));
    EXPECT_EQ(Rows(index, "", {"banks/b c"}),
              std::vector<std::string>{"banks/b c/x.s1v I1-001 Pf Bank 1"});
    EXPECT_EQ(Rows(index, "", {"banks/b\xFF"}),
              std::vector<std::string>{"banks/b\xFF/x.s1v I1-001 Pf Bank 5"});
    // The nested folder on its own leaves out its parent's own bank.
    EXPECT_EQ(Rows(index, "", {"banks/b/\n"}), std::vector<std::string>{nested});
    // The parent of all seven folders finds each bank once.
    EXPECT_EQ(Rows(index, "", {"banks"}).size(), folders.size());
}

// A search goes on after a voice it gave: the rest equals what a whole search gives after it.
TEST_F(LibraryFolder, SearchGoesOnAfterAVoice) {
    WriteBank("banks/A.s1v", kFirst);
    WriteBank("banks/sub/B.s1v", kSecond);
    VoiceIndex index(kIndexFile);
    index.Update({"banks"});
    // Inits are hidden, so all holds exactly the rows of kEvery, as the ASSERT checks.
    VoiceQuery query{"", {"banks"}, "", false, {}};
    const std::vector<VoiceMatch> all = index.Find(query);
    ASSERT_EQ(all.size(), kEvery.size());
    // Resumes just after each match in turn and compares with the next two matches of the full
    // list, or fewer near the end; after the last match nothing follows.
    for (size_t from = 0; from < all.size(); ++from) {
        std::vector<VoiceMatch> rest;
        index.Each(
            query,
            [&](VoiceMatch&& match) {
                rest.push_back(std::move(match));
                // Returning false stops Each once two matches have been collected.
                return rest.size() < 2;
            },
            MatchKey{all[from].path, all[from].slot});
        const auto next = all.begin() + static_cast<ptrdiff_t>(from) + 1;
        EXPECT_EQ(rest, std::vector<VoiceMatch>(next, std::min(next + 2, all.end()))) << from;
    }
}

// The window's pages, read one by one, give what one whole search gives, in the same order.
TEST_F(LibraryFolder, PagesGiveTheWholeSearchInOrder) {
    // Three copies of the first bank. "banks/sub c" contains a blank, which sorts before '/', so
    // that bank comes before "banks/sub/B.s1v", and the pages must follow the same order.
    for (const char* bank : {"banks/A.s1v", "banks/sub/B.s1v", "banks/sub c/C.s1v"}) {
        WriteBank(bank, kFirst);
    }
    VoiceIndex index(kIndexFile);
    index.Update({"banks"});
    // Inits are shown, so every slot of every bank matches: 3 banks of 256 slots give the 768 that
    // Count must report.
    VoiceQuery query{"", {"banks"}, "", true, {}};
    const std::vector<VoiceMatch> all = index.Find(query);
    const MatchPages pages(index, query);
    ASSERT_EQ(pages.Count(), 3u * 256u);
    std::vector<VoiceMatch> paged;
    // Reads pages while the first row of the page would still be below Count; the last page may be
    // short.
    for (size_t page = 0; page * MatchPages::kPageSize < pages.Count(); ++page) {
        const std::vector<VoiceMatch> rows = pages.Page(index, page);
        paged.insert(paged.end(), rows.begin(), rows.end());
    }
    EXPECT_TRUE(paged == all);
}

}  // namespace
