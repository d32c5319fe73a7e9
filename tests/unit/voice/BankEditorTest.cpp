/*
 * Checks BankEditor's edits of a voice bank byte by byte. Each test builds a BankImage and has
 * Open write it to a scratch file with patterned bytes and load it. It then compares the editor's
 * whole image with the loaded bytes plus only the expected changes. EntryAt, BlockAt and CommonAt
 * turn a directory entry, element block or voice slot into an offset in that image. Put is checked
 * against a table of directory cases, then Swap, Rename, SetCategory and Save, most of them with
 * Undo, which must bring back the loaded bytes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "support/ScratchFolder.h"
#include "voice/BankEditor.h"
#include "voice/BankImage.h"
#include "voice/CarriedVoice.h"
#include "voice/EX5Patch.h"
#include "voice/VoiceBank.h"

namespace {

// The slot that the put, rename and category tests edit; slot 5 shows as I1-006 in the refusal
// text.
constexpr int kSlot = 5;
// Owner given to every entry when a case fills the directory with another voice's entries.
constexpr uint8_t kOther = 9;

// One directory entry as the tests set it: the element block, the owning slot in byte 0 and the
// flags; 0x80 is free with number 0, 0x81 a freed entry that keeps number 1.
struct Entry {
    int block;
    uint8_t voice;
    uint8_t flags;  // byte 1: element number, bit 7 free
};

// A voice to put: its common block filled with 'C', each element's block with 0x10 + its number.
CarriedVoice Carried(const std::vector<uint8_t>& numbers) {
    CarriedVoice voice;
    voice.common.fill('C');
    for (const uint8_t number : numbers) {
        CarriedVoice::Element element{number, {}};
        element.block.fill(static_cast<uint8_t>(0x10 + number));
        voice.elements.push_back(element);
    }
    return voice;
}

// Each entry is two bytes, owner then flags, so entry 10 sits at kDirectoryOffset + 20.
size_t EntryAt(int block) {
    return VoiceBank::kDirectoryOffset + 2 * static_cast<size_t>(block);
}

// Element blocks follow one another with no gap: block 3 starts at kElementOffset + 3 *
// kElementSize.
size_t BlockAt(int block) {
    return VoiceBank::kElementOffset + EX5Patch::kElementSize * static_cast<size_t>(block);
}

// Common blocks are indexed by voice slot, not by element block.
size_t CommonAt(int voice) {
    return VoiceBank::kCommonOffset + EX5Patch::kCommonSize * static_cast<size_t>(voice);
}

class BankEditorTest : public testing::Test {
protected:
    // An editor on the image, which is written to a file first. Every byte of the leading block
    // and every element block carries a pattern, so a stray write shows.
    BankEditor Open(BankImage& image) {
        // Block n is filled with the byte n (wrapping past 255), so a moved or overwritten block
        // changes the bytes compared.
        for (int block = 0; block < VoiceBank::kElementBlockCount; ++block) {
            std::fill_n(image.Element(block), EX5Patch::kElementSize, static_cast<uint8_t>(block));
        }
        EXPECT_TRUE(image.Write(m_Folder.File("bank.s1v")));
        std::FILE* file = std::fopen(m_Folder.File("bank.s1v").c_str(), "r+b");
        // The bytes before the directory are overwritten with i*7+1 (1, 8, 15, ...) after the
        // image is written, so a header the editor rewrote instead of keeping would show.
        for (size_t i = 0; i < VoiceBank::kDirectoryOffset; ++i) {
            std::fputc(static_cast<int>(i * 7 + 1), file);
        }
        std::fclose(file);
        BankEditor editor;
        // The editor loads the file, so Bank() holds the patterned bytes that each test takes as
        // its original.
        editor.Load(m_Folder.File("bank.s1v"));
        return editor;
    }

    ScratchFolder m_Folder{"sonavist-bankeditor"};
};

struct PutCase {
    const char* name;
    std::vector<Entry> before;      // entries set on an otherwise free directory
    bool othersOwned;               // every other entry owned by another voice, none free
    std::vector<uint8_t> elements;  // the numbers of the voice put
    std::vector<Entry> after;       // the entries that change, with their new bytes
    std::vector<int> written;       // the blocks that take the elements, in element order
};

void PrintTo(const PutCase& c, std::ostream* os) {
    *os << c.name;
}

class PutTest : public BankEditorTest, public testing::WithParamInterface<PutCase> {};

TEST_P(PutTest, WritesTheEntriesTheRuleNames) {
    const PutCase& c = GetParam();
    BankImage image;
    // With othersOwned, every entry first belongs to kOther and none is free, so Put has only the
    // entries in before, and any free one among them.
    if (c.othersOwned) {
        for (int block = 0; block < VoiceBank::kElementBlockCount; ++block) {
            image.SetEntry(block, kOther, 0);
        }
    }
    for (const Entry& entry : c.before) {
        image.SetEntry(entry.block, entry.voice, entry.flags);
    }
    BankEditor editor = Open(image);
    const std::vector<uint8_t> original = editor.Bank().Bytes();
    const CarriedVoice voice = Carried(c.elements);
    const std::string refusal = editor.Put(kSlot, voice);

    std::vector<uint8_t> expected = original;
    if (c.written.empty() && !c.elements.empty()) {
        EXPECT_EQ(refusal, "No room in bank.s1v for the elements of I1-006");
        EXPECT_FALSE(editor.CanUndo());
    } else {
        EXPECT_EQ(refusal, "");
        // Only the listed entries change; in AsManyOwnAsElements entry 3 goes from number 2 to 0
        // and entry 7 from 0 to 3, as own entries are reused in block order and numbered in
        // element order.
        for (const Entry& entry : c.after) {
            expected[EntryAt(entry.block)] = entry.voice;
            expected[EntryAt(entry.block) + 1] = entry.flags;
        }
        // Element i's fill must land in block written[i]; every other block keeps its index
        // pattern.
        for (size_t i = 0; i < c.written.size(); ++i) {
            std::copy(voice.elements[i].block.begin(), voice.elements[i].block.end(),
                      expected.begin() + static_cast<std::ptrdiff_t>(BlockAt(c.written[i])));
        }
        std::fill_n(expected.begin() + static_cast<std::ptrdiff_t>(CommonAt(kSlot)),
                    EX5Patch::kCommonSize, 'C');
    }
    EXPECT_EQ(editor.Bank().Bytes(), expected);
    // After a refusal there is nothing to undo, and the call must change nothing.
    editor.Undo();
    EXPECT_EQ(editor.Bank().Bytes(), original);
}

// FewerOwnThanElements takes free blocks 0 and 1 in ascending order. MoreOwnThanElements frees
// entries 4 and 6 by setting bit 7 on their numbers (0x81, 0x82). NumbersBeyondThreeReused shows
// entries numbered 6 or 0x7F still count as own. In OtherVoicesAndFreeNamesUntouched a free entry
// naming kSlot is taken only as the lowest free block, and voice 7's entry stays.
// LastFreeEntryTaken takes a free entry that names voice 3.
INSTANTIATE_TEST_SUITE_P(
    Rules, PutTest,
    testing::Values(PutCase{"FewerOwnThanElements",
                            {{10, kSlot, 0}},
                            false,
                            {0, 1, 2},
                            {{10, kSlot, 0}, {0, kSlot, 1}, {1, kSlot, 2}},
                            {10, 0, 1}},
                    PutCase{"AsManyOwnAsElements",
                            {{3, kSlot, 2}, {7, kSlot, 0}},
                            false,
                            {0, 3},
                            {{3, kSlot, 0}, {7, kSlot, 3}},
                            {3, 7}},
                    PutCase{"MoreOwnThanElements",
                            {{2, kSlot, 0}, {4, kSlot, 1}, {6, kSlot, 2}},
                            false,
                            {1},
                            {{2, kSlot, 1}, {4, kSlot, 0x81}, {6, kSlot, 0x82}},
                            {2}},
                    PutCase{"SupersededDuplicateFreed",
                            {{20, kSlot, 1}, {30, kSlot, 1}},
                            false,
                            {0},
                            {{20, kSlot, 0}, {30, kSlot, 0x81}},
                            {20}},
                    PutCase{"NumbersBeyondThreeReused",
                            {{40, kSlot, 6}, {41, kSlot, 0x7F}},
                            false,
                            {0, 1, 3},
                            {{40, kSlot, 0}, {41, kSlot, 1}, {0, kSlot, 3}},
                            {40, 41, 0}},
                    PutCase{"OtherVoicesAndFreeNamesUntouched",
                            {{0, kSlot, 0x80}, {1, 7, 0}, {2, kSlot, 0}},
                            false,
                            {2, 3},
                            {{2, kSlot, 2}, {0, kSlot, 3}},
                            {2, 0}},
                    PutCase{"LastFreeEntryTaken",
                            {{100, kSlot, 0}, {900, 3, 0x85}},
                            true,
                            {0, 1},
                            {{100, kSlot, 0}, {900, kSlot, 1}},
                            {100, 900}},
                    PutCase{"FreeEntriesExhausted", {{100, kSlot, 0}}, true, {0, 1}, {}, {}}),
    [](const testing::TestParamInfo<PutCase>& info) { return info.param.name; });

// Block 8's number 1 supersedes block 3's, so OfSlot takes element 0 from block 9 and element 1
// from block 8.
TEST_F(BankEditorTest, PutIntoItsOwnSlotKeepsTheVoiceAndFreesWhatItDoesNotUse) {
    BankImage image;
    image.SetVoice(kSlot, "Own", 4);
    image.SetEntry(3, kSlot, 1);
    image.SetEntry(8, kSlot, 1);  // supersedes 3
    image.SetEntry(9, kSlot, 0);
    BankEditor editor = Open(image);
    const std::vector<uint8_t> original = editor.Bank().Bytes();
    const char* refusal = nullptr;
    const auto voice = CarriedVoice::OfSlot(editor.Bank(), kSlot, &refusal);
    ASSERT_TRUE(voice);
    ASSERT_EQ(editor.Put(kSlot, *voice), "");

    std::vector<uint8_t> expected = original;
    // Element 0 (block 9) into entry 3, element 1 (block 8) into entry 8, entry 9 freed.
    expected[EntryAt(3) + 1] = 0;
    // Block 8 already holds element 1's bytes; only block 3 receives block 9's pattern.
    std::copy_n(&original[BlockAt(9)], EX5Patch::kElementSize, &expected[BlockAt(3)]);
    // Freeing keeps number 0 and sets bit 7, giving 0x80.
    expected[EntryAt(9) + 1] = 0x80;
    EXPECT_EQ(editor.Bank().Bytes(), expected);
    // FindElements gives the block of elements 0 to 3, -1 where the voice has none.
    EXPECT_EQ(editor.Bank().FindElements(kSlot), (std::array<int, 4>{3, 8, -1, -1}));
}

TEST_F(BankEditorTest, SwapExchangesCommonBlocksAndOwnersOnly) {
    BankImage image;
    image.SetVoice(17, "Kit", 17);  // a drum voice
    image.SetVoice(200, "Pad", 12);
    image.SetEntry(0, 17, 0);
    image.SetEntry(1, 17, 9);  // not interpreted, still moves
    image.SetEntry(2, 200, 0);
    image.SetEntry(3, 17, 0x81);  // free: stays
    image.SetEntry(4, 33, 0);
    BankEditor editor = Open(image);
    const std::vector<uint8_t> original = editor.Bank().Bytes();
    // Only owner bytes of entries that are not free and belong to one of the two slots change;
    // flags, blocks and voice 33's entry stay.
    editor.Swap(17, 200);

    std::vector<uint8_t> expected = original;
    std::copy_n(&original[CommonAt(200)], EX5Patch::kCommonSize, &expected[CommonAt(17)]);
    std::copy_n(&original[CommonAt(17)], EX5Patch::kCommonSize, &expected[CommonAt(200)]);
    expected[EntryAt(0)] = 200;
    expected[EntryAt(1)] = 200;
    expected[EntryAt(2)] = 17;
    EXPECT_EQ(editor.Bank().Bytes(), expected);
    // The row reads the swapped common block, so slot 200 now shows category Dr and the name Kit.
    EXPECT_EQ(editor.Bank().VoiceRow(200), "Dr\tI2-073\tKit");

    editor.Swap(33, 33);
    EXPECT_EQ(editor.Bank().Bytes(), expected);
    editor.Undo();  // the swap with itself changed nothing, so it is not a step
    EXPECT_EQ(editor.Bank().Bytes(), original);
    EXPECT_FALSE(editor.CanUndo());
}

struct NameCase {
    const char* name;
    const char* refusal;  // empty: accepted
};

class RenameTest : public BankEditorTest, public testing::WithParamInterface<NameCase> {};

// A refused name must leave every byte as loaded.
TEST_P(RenameTest, TakesPrintableAsciiOfOneToTwelve) {
    const NameCase& c = GetParam();
    BankImage image;
    image.SetVoice(kSlot, "Twelve chars", 3);
    BankEditor editor = Open(image);
    std::vector<uint8_t> expected = editor.Bank().Bytes();
    EXPECT_EQ(editor.Rename(kSlot, c.name), c.refusal);
    if (!*c.refusal) {
        // The name goes to the start of the common block and the rest of kNameLength is zeroed, so
        // nothing of the 12-character old name remains.
        std::fill_n(&expected[CommonAt(kSlot)], VoiceBank::kNameLength, 0);
        std::memcpy(&expected[CommonAt(kSlot)], c.name, std::strlen(c.name));
    }
    EXPECT_EQ(editor.Bank().Bytes(), expected);
}

// A bad byte shows as a \x escape, but a whole UTF-8 sequence such as C3 A9 is quoted as it
// stands.
INSTANTIATE_TEST_SUITE_P(
    Names, RenameTest,
    testing::Values(
        NameCase{"A", ""}, NameCase{" ~Twelve 12~", ""},
        NameCase{"", "A name has 1 to 12 characters, not 0"},
        NameCase{"Thirteen char", "A name has 1 to 12 characters, not 13"},
        NameCase{"Tab\there", "A name takes printable ASCII characters only, not \\x09"},
        NameCase{"Del\x7f", "A name takes printable ASCII characters only, not \\x7f"},
        NameCase{"Caf\xc3\xa9", "A name takes printable ASCII characters only, not \"\xc3\xa9\""},
        NameCase{"Latin\xe9", "A name takes printable ASCII characters only, not \\xe9"}));

TEST_F(BankEditorTest, CategoryTakesTheCodesTheListShows) {
    BankImage image;
    image.SetVoice(kSlot, "Voice", 30);
    BankEditor editor = Open(image);
    const std::vector<uint8_t> original = editor.Bank().Bytes();
    // The map is ordered by code, so Dr, Pf, Sq and xx are set in that order; xx is category 0.
    const std::map<std::string, int> codes = {{"xx", 0}, {"Pf", 1}, {"Dr", 17}, {"Sq", 22}};
    for (const auto& [code, number] : codes) {
        EXPECT_EQ(editor.SetCategory(kSlot, code), "");
        EXPECT_EQ(editor.Bank().Bytes()[CommonAt(kSlot) + VoiceBank::kCategoryByte], number);
    }
    // Codes match exactly: lowercase pf and the empty string are refused as unknown.
    for (const char* code : {"--", "Qq", "pf", ""}) {
        EXPECT_EQ(editor.SetCategory(kSlot, code), std::string("unknown category code ") + code);
    }
    while (editor.CanUndo()) {
        editor.Undo();
    }
    EXPECT_EQ(editor.Bank().Bytes(), original);
}

TEST_F(BankEditorTest, SavedBankIsTheImageAndEndsTheChanges) {
    BankImage image;
    image.SetVoice(0, "First", 1);
    image.SetVoice(1, "Second", 2);
    BankEditor editor = Open(image);
    ASSERT_EQ(editor.Rename(1, "Renamed"), "");
    editor.Swap(2, 3);  // two nameless voices: changes nothing
    EXPECT_TRUE(editor.Modified());
    std::vector<bool> changed(VoiceBank::kVoiceCount);
    changed[1] = true;
    // Only the renamed slot counts; the swap that changed nothing marks neither slot 2 nor 3.
    EXPECT_EQ(editor.ChangedSlots(), changed);

    const std::string saved = m_Folder.File("saved.s1v");
    ASSERT_TRUE(editor.Save(saved));
    EXPECT_EQ(editor.Path(), saved);
    EXPECT_FALSE(editor.Modified());
    EXPECT_EQ(editor.ChangedSlots(), std::vector<bool>(VoiceBank::kVoiceCount));
    VoiceBank reread;
    reread.LoadBank(saved);
    EXPECT_EQ(reread.Bytes(), editor.Bank().Bytes());
    // The saved file holds exactly kBankSize bytes.
    EXPECT_EQ(std::filesystem::file_size(saved), VoiceBank::kBankSize);

    // Undoing past the save makes the bank modified again; a failed save then keeps the saved
    // path.
    editor.Undo();
    EXPECT_TRUE(editor.Modified());
    EXPECT_FALSE(editor.Save(m_Folder.File("no/such/folder.s1v")));
    EXPECT_EQ(editor.Path(), saved);
}

}  // namespace
