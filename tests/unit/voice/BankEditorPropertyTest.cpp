/*
 * Checks BankEditor against a model for 40 seeds. RandomBanks writes two random bank files, and
 * the editor loads one of them. Sixty random edits are applied both to the editor and to a vector
 * of ModelVoice: puts from either bank, swaps, renames and category changes. The whole bank is
 * compared with the model after each step. Afterwards the test checks which bytes an edit may have
 * changed and that the saved, reread file matches the model. Undoing everything must restore the
 * loaded bytes exactly, and redoing everything the edited ones.
 */
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <optional>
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

// Random banks and random edit sequences against a plain model of the rules: a slot holds a voice
// (its common block and the blocks its element numbers look up), a put replaces the slot's voice,
// a swap exchanges two, rename and category change bytes of the common block.

namespace {

using Block = std::vector<uint8_t>;

// A voice as the model sees it: its common bytes and, for each element number, its block's bytes,
// so which blocks hold them does not matter.
struct ModelVoice {
    Block common;
    std::map<int, Block> elements;
    bool operator==(const ModelVoice&) const = default;
};

// blocks maps element numbers 0 to 3 to a block index; an entry is negative where the voice has no
// such element.
ModelVoice VoiceOf(const VoiceBank& bank, int voice, const std::array<int, 4>& blocks) {
    ModelVoice model{{bank.CommonBlock(voice).begin(), bank.CommonBlock(voice).end()}, {}};
    for (int number = 0; number < 4; ++number) {
        if (blocks[size_t(number)] >= 0) {
            const auto block = bank.ElementBlock(blocks[size_t(number)]);
            model.elements[number] = Block(block.begin(), block.end());
        }
    }
    return model;
}

std::vector<ModelVoice> Voices(const VoiceBank& bank) {
    // FindAllElements runs once for the whole bank; its entry for a voice gives that slot's four
    // block indexes.
    const auto blocks = bank.FindAllElements();
    std::vector<ModelVoice> voices;
    for (int voice = 0; voice < VoiceBank::kVoiceCount; ++voice) {
        voices.push_back(VoiceOf(bank, voice, blocks[size_t(voice)]));
    }
    return voices;
}

// A seeded mt19937, so each seed replays the same banks and the same edits on a given standard
// library.
class RandomBanks {
public:
    explicit RandomBanks(unsigned seed) : m_Random(seed) {}

    // Uniform over 0 to n-1 inclusive; n must be at least 1.
    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_Random); }
    uint8_t Byte() { return static_cast<uint8_t>(Below(256)); }

    // Entries free, numbered 0 to 3 or beyond; some voices drums; some blocks marked unused.
    BankImage Bank() {
        BankImage image;
        for (int voice = 0; voice < VoiceBank::kVoiceCount; ++voice) {
            for (size_t i = 0; i < EX5Patch::kCommonSize; ++i) {
                image.Common(voice)[i] = Byte();
            }
            // Limits the category byte to 0 to 23 after the random fill.
            image.Common(voice)[VoiceBank::kCategoryByte] = static_cast<uint8_t>(Below(24));
        }
        for (int block = 0; block < VoiceBank::kElementBlockCount; ++block) {
            // Kind 0 to 2 (3 in 10) sets the number's high bit, which HasRoom counts as free. Kind
            // 3 to 8 (6 in 10) gives element numbers 0 to 3. Kind 9 gives 4 to 123, beyond the
            // four numbers VoiceOf reads.
            const int kind = Below(10);
            const uint8_t number = kind < 3 ? 0x80 | Byte() : kind < 9 ? Below(4) : 4 + Below(120);
            // The owner is drawn from 0 to 63, the same slots the edits use.
            image.SetEntry(block, static_cast<uint8_t>(Below(64)), number);
            for (size_t i = 0; i < EX5Patch::kElementSize; ++i) {
                image.Element(block)[i] = Byte();
            }
            // About one block in eight is marked unused, whatever its entry says.
            if (Below(8) == 0) {
                image.Element(block)[0] = EX5Patch::kUnusedElement;
            }
        }
        return image;
    }

    // The names include ones of 12 and 13 characters, an empty one, one with a tab and one with a
    // multi-byte character. The test asks NameRefusal which are accepted.
    std::string Name() {
        static const char* const kNames[] = {"Lead", "A",         "Twelve chars", "Thirteen char",
                                             "",     "Tab\there", "Caf\xc3\xa9"};
        return kNames[Below(7)];
    }

    // CategoryOfCode decides which codes have a category; a negative result means refused.
    std::string Code() {
        static const char* const kCodes[] = {"xx", "Pf", "Dr", "Sq", "Qq"};
        return kCodes[Below(5)];
    }

private:
    std::mt19937 m_Random;
};

class BankEditorPropertyTest : public testing::TestWithParam<unsigned> {
protected:
    ScratchFolder m_Folder{"sonavist-bankprop"};
};

// Whether a put of k elements into the slot finds entries enough, by the directory as it is.
bool HasRoom(const VoiceBank& bank, int voice, size_t k) {
    // Counts the entries a put could use: free ones (high bit of the second byte) and ones the
    // slot already owns (first byte equal to the slot). A voice with three elements needs three
    // such entries; with only two, Put must refuse.
    size_t room = 0;
    for (int block = 0; block < VoiceBank::kElementBlockCount; ++block) {
        const uint8_t* entry = &bank.Bytes()[VoiceBank::kDirectoryOffset + 2 * size_t(block)];
        room += (entry[1] & 0x80) || entry[0] == voice;
    }
    return room >= k;
}

TEST_P(BankEditorPropertyTest, EditsFollowTheModelAndUndoRestoresTheFile) {
    RandomBanks random(GetParam());
    const std::string path = m_Folder.File("edited.s1v");
    // The second file only supplies voices for puts.
    ASSERT_TRUE(random.Bank().Write(path));
    ASSERT_TRUE(random.Bank().Write(m_Folder.File("other.s1v")));
    VoiceBank other;
    other.LoadBank(m_Folder.File("other.s1v"));
    BankEditor editor;
    editor.Load(path);
    // The bytes as loaded, for the undo check at the end.
    const std::vector<uint8_t> original = editor.Bank().Bytes();
    std::vector<ModelVoice> model = Voices(editor.Bank());
    std::set<int> touched;  // slots an edit named
    std::set<int> written;  // element blocks a put wrote

    for (int step = 0; step < 60; ++step) {
        // Only slots 0 to 63 are edited, swap partners included.
        const int slot = random.Below(64);
        const int kind = random.Below(4);
        if (kind == 0) {
            const VoiceBank& from = random.Below(2) ? other : editor.Bank();
            const char* refusal = nullptr;
            // When OfSlot refuses a slot, the step is skipped, so nothing is applied and nothing
            // is marked touched.
            const auto voice = CarriedVoice::OfSlot(from, random.Below(64), &refusal);
            if (!voice) {
                continue;
            }
            // Room is judged before Put, by the directory as it stands; Put must return an empty
            // string exactly when there is room.
            const bool room = HasRoom(editor.Bank(), slot, voice->elements.size());
            ASSERT_EQ(editor.Put(slot, *voice).empty(), room);
            if (room) {
                ModelVoice put{{voice->common.begin(), voice->common.end()}, {}};
                for (const auto& element : voice->elements) {
                    put.elements[element.number] =
                        Block(element.block.begin(), element.block.end());
                }
                // The model replaces the whole voice and drops any element numbers the old voice
                // had.
                model[size_t(slot)] = put;
                // The blocks the slot now owns count as written, so their bytes and entries may
                // differ from the original.
                for (const int block : editor.Bank().FindElements(slot)) {
                    written.insert(block);
                }
            }
        } else if (kind == 1) {
            const int second = random.Below(64);
            editor.Swap(slot, second);
            std::swap(model[size_t(slot)], model[size_t(second)]);
            // Both slots of a swap count as touched, since their directory entries may change.
            touched.insert(second);
        } else if (kind == 2) {
            const std::string name = random.Name();
            const bool valid = BankEditor::NameRefusal(name).empty();
            ASSERT_EQ(editor.Rename(slot, name).empty(), valid);
            if (valid) {
                // A rename clears the first kNameLength bytes of the common block and copies the
                // name in from offset 0.
                std::fill_n(model[size_t(slot)].common.begin(), VoiceBank::kNameLength, 0);
                std::copy(name.begin(), name.end(), model[size_t(slot)].common.begin());
            }
        } else {
            const std::string code = random.Code();
            const int category = BankEditor::CategoryOfCode(code);
            ASSERT_EQ(editor.SetCategory(slot, code).empty(), category >= 0);
            if (category >= 0) {
                model[size_t(slot)].common[VoiceBank::kCategoryByte] = uint8_t(category);
            }
        }
        // The slot counts as touched even when the edit was refused.
        touched.insert(slot);
        ASSERT_EQ(Voices(editor.Bank()), model) << "after step " << step;
    }

    const std::vector<uint8_t> edited = editor.Bank().Bytes();
    ASSERT_EQ(edited.size(), VoiceBank::kBankSize);
    // Nothing before the directory may change, whatever the edits.
    EXPECT_TRUE(std::equal(original.begin(), original.begin() + VoiceBank::kDirectoryOffset,
                           edited.begin()));
    for (int block = 0; block < VoiceBank::kElementBlockCount; ++block) {
        const auto element = editor.Bank().ElementBlock(block);
        const size_t at = VoiceBank::kElementOffset + EX5Patch::kElementSize * size_t(block);
        if (!written.count(block)) {
            EXPECT_TRUE(std::equal(element.begin(), element.end(), original.begin() + long(at)));
        }
        const size_t entry = VoiceBank::kDirectoryOffset + 2 * size_t(block);
        // An entry may change only if a put wrote its block, or if it originally belonged, not
        // free, to a slot an edit touched.
        const bool ownedByTouched = !(original[entry + 1] & 0x80) && touched.count(original[entry]);
        if (!written.count(block) && !ownedByTouched) {
            EXPECT_EQ(edited[entry], original[entry]);
            EXPECT_EQ(edited[entry + 1], original[entry + 1]);
        }
    }

    // The saved file, read back, must give the model.
    ASSERT_TRUE(editor.Save(path));
    VoiceBank reread;
    reread.LoadBank(path);
    EXPECT_EQ(Voices(reread), model);
    // Undoing every step must restore the loaded bytes exactly, not just equal voices.
    while (editor.CanUndo()) {
        editor.Undo();
    }
    EXPECT_EQ(editor.Bank().Bytes(), original);
    while (editor.CanRedo()) {
        editor.Redo();
    }
    EXPECT_EQ(editor.Bank().Bytes(), edited);
}

// Seeds 1 to 40; the upper bound is exclusive.
INSTANTIATE_TEST_SUITE_P(Seeds, BankEditorPropertyTest, testing::Range(1u, 41u));

}  // namespace
