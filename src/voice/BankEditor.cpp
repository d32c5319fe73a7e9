/*
 * Keeps a bank image and a history of BankEdit steps: Put, Swap, Rename and SetCategory each build
 * one step that writes the image and pass it to Commit. Undo and Redo move steps between the done
 * and undone lists, replaying each on the image. m_Saved is the image as last loaded or
 * successfully saved, the baseline for Modified and ChangedSlots.
 */
#include "voice/BankEditor.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/AtomicFile.h"
#include "voice/CarriedVoice.h"
#include "voice/EX5Info.h"

namespace {

// Set in a directory entry's second byte, which otherwise holds the element number, when the block
// is free.
constexpr uint8_t kFreeBit = 0x80;
constexpr int kCategoryCount = 23;
constexpr char kFirstPrintable = 0x20;
constexpr char kLastPrintable = 0x7E;

bool Printable(char c) {
    return c >= kFirstPrintable && c <= kLastPrintable;
}

// The character that starts at a byte, for a message: a UTF-8 sequence as it is, any other byte
// in hexadecimal.
std::string CharacterAt(const std::string& text, size_t at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    size_t end = at + 1;
    // A lead byte of 0xC0 or above takes the continuation bytes (10xxxxxx) after it; e.g. "é" as
    // C3 A9 comes back quoted whole, while a tab or a stray A9 comes back as \x09 or \xa9.
    while (byte >= 0xC0 && end < text.size() && (text[end] & 0xC0) == 0x80) {
        ++end;
    }
    if (end > at + 1) {
        return '"' + text.substr(at, end - at) + '"';
    }
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02x", byte);
    return hex;
}

}  // namespace

void BankEditor::Load(const std::string& path) {
    m_Bank.LoadBank(path);
    // The loaded bank is the new baseline; the old steps were recorded against the previous image.
    m_Saved = m_Bank;
    m_Path = path;
    m_Done.clear();
    m_Undone.clear();
}

size_t BankEditor::CommonOffset(int voice) {
    return VoiceBank::kCommonOffset + EX5Patch::kCommonSize * static_cast<size_t>(voice);
}

size_t BankEditor::EntryOffset(int block) {
    return VoiceBank::kDirectoryOffset + 2 * static_cast<size_t>(block);
}

size_t BankEditor::ElementOffset(int block) {
    return VoiceBank::kElementOffset + EX5Patch::kElementSize * static_cast<size_t>(block);
}

std::string BankEditor::Put(int voice, const CarriedVoice& carried) {
    std::vector<uint8_t>& image = Image();
    std::vector<int> own;
    std::vector<int> free;
    // One pass over the directory sorts blocks into those this voice owns and the free ones, each
    // in block order.
    for (int block = 0; block < VoiceBank::kElementBlockCount; ++block) {
        const uint8_t* entry = &image[EntryOffset(block)];
        if (entry[1] & kFreeBit) {
            free.push_back(block);
        } else if (entry[0] == voice) {
            own.push_back(block);
        }
    }
    if (own.size() + free.size() < carried.elements.size()) {
        return "No room in " + std::filesystem::path(m_Path).filename().string() +
               " for the elements of " + VoiceBank::SlotOfVoice(voice);
    }
    // Own blocks are reused first: with own {5, 9}, free {20, 21} and three elements, they go to
    // 5, 9 and 20, and 21 stays free.
    std::vector<int> targets = own;
    targets.insert(targets.end(), free.begin(), free.end());
    BankEdit edit;
    for (size_t i = 0; i < carried.elements.size(); ++i) {
        const CarriedVoice::Element& element = carried.elements[i];
        const uint8_t entry[2] = {static_cast<uint8_t>(voice), element.number};
        edit.Write(image, EntryOffset(targets[i]), entry, sizeof entry);
        edit.Write(image, ElementOffset(targets[i]), element.block.data(), element.block.size());
    }
    // Own blocks left over when the voice now has fewer elements are marked free, keeping their
    // other bits; with own {5, 9} and one element, block 9 is freed.
    for (size_t i = carried.elements.size(); i < own.size(); ++i) {
        const size_t flags = EntryOffset(own[i]) + 1;
        edit.WriteByte(image, flags, image[flags] | kFreeBit);
    }
    edit.Write(image, CommonOffset(voice), carried.common.data(), carried.common.size());
    Commit(std::move(edit));
    return {};
}

void BankEditor::Swap(int first, int second) {
    std::vector<uint8_t>& image = Image();
    BankEdit edit;
    // Both common blocks are copied out first because CommonBlock views the image itself, and the
    // first write below would otherwise change what the second one copies.
    const std::vector<uint8_t> firstCommon(m_Bank.CommonBlock(first).begin(),
                                           m_Bank.CommonBlock(first).end());
    const std::vector<uint8_t> secondCommon(m_Bank.CommonBlock(second).begin(),
                                            m_Bank.CommonBlock(second).end());
    edit.Write(image, CommonOffset(first), secondCommon.data(), secondCommon.size());
    edit.Write(image, CommonOffset(second), firstCommon.data(), firstCommon.size());
    for (int block = 0; block < VoiceBank::kElementBlockCount; ++block) {
        const size_t owner = EntryOffset(block);
        if (image[owner + 1] & kFreeBit) {
            continue;
        }
        if (image[owner] == first) {
            edit.WriteByte(image, owner, static_cast<uint8_t>(second));
        } else if (image[owner] == second) {
            edit.WriteByte(image, owner, static_cast<uint8_t>(first));
        }
    }
    Commit(std::move(edit));
}

std::string BankEditor::NameRefusal(const std::string& name) {
    // Characters are checked before length, so a name both too long and holding a bad character is
    // refused for the character.
    for (size_t i = 0; i < name.size(); ++i) {
        if (!Printable(name[i])) {
            return "A name takes printable ASCII characters only, not " + CharacterAt(name, i);
        }
    }
    if (name.empty() || name.size() > VoiceBank::kNameLength) {
        return "A name has 1 to 12 characters, not " + std::to_string(name.size());
    }
    return {};
}

std::string BankEditor::Rename(int voice, const std::string& name) {
    std::string refusal = NameRefusal(name);
    if (!refusal.empty()) {
        return refusal;
    }
    // Zero-initialised so a shorter name is followed by zero bytes; all kNameLength bytes are
    // written, clearing any longer old name.
    uint8_t bytes[VoiceBank::kNameLength] = {};
    std::memcpy(bytes, name.data(), name.size());
    BankEdit edit;
    edit.Write(Image(), CommonOffset(voice), bytes, sizeof bytes);
    Commit(std::move(edit));
    return {};
}

int BankEditor::CategoryOfCode(const std::string& code) {
    // "xx" stands for category 0; the other codes are looked up among categories 1 to 22 through
    // EX5Info.
    if (code == "xx") {
        return 0;
    }
    const EX5Info info;
    for (int category = 1; category < kCategoryCount; ++category) {
        if (code == info.GetCategoryCode(static_cast<uint32_t>(category))) {
            return category;
        }
    }
    return -1;
}

std::string BankEditor::SetCategory(int voice, const std::string& code) {
    const int category = CategoryOfCode(code);
    if (category < 0) {
        return "unknown category code " + code;
    }
    BankEdit edit;
    edit.WriteByte(Image(), CommonOffset(voice) + VoiceBank::kCategoryByte,
                   static_cast<uint8_t>(category));
    Commit(std::move(edit));
    return {};
}

void BankEditor::Commit(BankEdit edit) {
    // A step that wrote back the same bytes is dropped, so it neither takes an undo step nor
    // clears what could be redone.
    if (edit.ChangesAnything()) {
        m_Done.push_back(std::move(edit));
        m_Undone.clear();
    }
}

void BankEditor::Undo() {
    if (CanUndo()) {
        // The step is replayed backwards on the image before it moves to the redo list.
        m_Done.back().Undo(Image());
        m_Undone.push_back(std::move(m_Done.back()));
        m_Done.pop_back();
    }
}

void BankEditor::Redo() {
    if (CanRedo()) {
        m_Undone.back().Redo(Image());
        m_Done.push_back(std::move(m_Undone.back()));
        m_Undone.pop_back();
    }
}

bool BankEditor::Modified() const {
    return m_Bank.m_Bank != m_Saved.m_Bank;
}

std::vector<bool> BankEditor::ChangedSlots() const {
    const auto now = m_Bank.FindAllElements();
    const auto before = m_Saved.FindAllElements();
    std::vector<bool> changed(VoiceBank::kVoiceCount);
    for (int voice = 0; voice < VoiceBank::kVoiceCount; ++voice) {
        const auto v = static_cast<size_t>(voice);
        bool differs = !std::ranges::equal(m_Bank.CommonBlock(voice), m_Saved.CommonBlock(voice));
        // Elements are compared by element number, not block: an element moved to another block
        // with the same bytes is unchanged, while one gained, lost or with different bytes marks
        // the slot.
        for (size_t number = 0; number < now[v].size() && !differs; ++number) {
            const int a = now[v][number];
            const int b = before[v][number];
            differs =
                (a < 0) != (b < 0) ||
                (a >= 0 && !std::ranges::equal(m_Bank.ElementBlock(a), m_Saved.ElementBlock(b)));
        }
        changed[v] = differs;
    }
    return changed;
}

bool BankEditor::Save(const std::string& path) {
    const std::vector<uint8_t>& image = m_Bank.m_Bank;
    // On failure m_Saved and m_Path keep their values, so the bank still counts as modified
    // against the old file.
    if (!AtomicFile::Replace(path, image.data(), image.size())) {
        return false;
    }
    m_Saved = m_Bank;
    m_Path = path;
    return true;
}
