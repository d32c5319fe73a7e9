#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "voice/BankEdit.h"
#include "voice/VoiceBank.h"

struct CarriedVoice;

// A bank file opened for editing: put, swap, rename and re-categorise voices in its image, each
// an undoable step that changes only the bytes its rule names, then save it in one step. The
// image is written only by Save. Refusals come back as the text to show, changing nothing.
class BankEditor {
public:
    // Raises as VoiceBank::LoadBank does; the history starts empty and the bank counts as saved.
    void Load(const std::string& path);

    const VoiceBank& Bank() const { return m_Bank; }
    // The file last loaded or saved.
    const std::string& Path() const { return m_Path; }

    // Puts the voice into the slot, its elements into the slot's own directory entries first,
    // then into free ones; refused when they are too few.
    std::string Put(int voice, const CarriedVoice& carried);
    // Exchanges two slots' common blocks and the owner of their directory entries; no element
    // block moves, so drum voices travel too.
    void Swap(int first, int second);
    // 1 to 12 printable ASCII characters, padded with zero bytes.
    std::string Rename(int voice, const std::string& name);
    // A category code as the voice list shows it: "xx", "Pf" to "Sq".
    std::string SetCategory(int voice, const std::string& code);

    // Why a name cannot be a voice's name, or nothing.
    static std::string NameRefusal(const std::string& name);
    // The category number of a shown code, or -1.
    static int CategoryOfCode(const std::string& code);

    bool CanUndo() const { return !m_Done.empty(); }
    bool CanRedo() const { return !m_Undone.empty(); }
    void Undo();
    void Redo();

    // The image differs from the file as last loaded or saved.
    bool Modified() const;
    // For each slot, whether its name, category, parameters or elements differ from the file as
    // last loaded or saved.
    std::vector<bool> ChangedSlots() const;
    // Writes the image to the path through the one-step writer; false with errno set when it
    // cannot. The path is then the bank's file.
    bool Save(const std::string& path);

private:
    std::vector<uint8_t>& Image() { return m_Bank.m_Bank; }
    static size_t CommonOffset(int voice);
    static size_t EntryOffset(int block);
    static size_t ElementOffset(int block);
    // Keeps a step that changed anything for undo; a new step ends what could be redone.
    void Commit(BankEdit edit);

    VoiceBank m_Bank;
    VoiceBank m_Saved;
    std::string m_Path;
    std::vector<BankEdit> m_Done;
    std::vector<BankEdit> m_Undone;
};
