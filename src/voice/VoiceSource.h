#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

class EX5Patch;

// Voices as the voice list, export and find see them, wherever they are kept (a bank file, a
// file of voice dumps): numbered from 0, each with a slot text, a row and a patch to send.
class VoiceSource {
public:
    static constexpr size_t kNameLength = 12;
    static constexpr size_t kCategoryByte = 12;
    static constexpr const char* kNoDrumsText = "Sorry, no drums yet.";
    static constexpr const char* kAssemblyProblemText = "Problem assembling patch.";

    virtual ~VoiceSource() = default;

    // Reads the file. All or nothing: on an error the voices stay as they were; raises with an
    // error line, LoadProblem() then saying why in the system's words where it gave some.
    virtual void Load(const std::string& path) = 0;
    const std::string& LoadProblem() const { return m_LoadProblem; }

    virtual int VoiceCount() const = 0;
    // The bytes of a voice's common block; voice is 0 to VoiceCount() - 1.
    virtual std::span<const uint8_t> CommonBlock(int voice) const = 0;
    // The slot text of a voice ("I1-001", "M-001"), and the voice of a slot text or -1.
    virtual std::string SlotText(int voice) const = 0;
    virtual int VoiceOfSlot(const std::string& slot) const = 0;
    // What SLOT may be, for a usage error: "I1-001 to I2-128".
    virtual std::string SlotRange() const = 0;
    // The voice a row stands for, or -1 when the row names none.
    virtual int VoiceOfRow(const std::string& row) const;
    // Copies the row's voice into the patch; false when the row names no voice or the voice has
    // no element in use.
    virtual bool AssemblePatch(EX5Patch& patch, const std::string& row) const = 0;

    // Hands the rows to addRow in slot order; "Init Voice" rows only when m_ShowInits is set.
    void FillVoiceList(const std::function<void(const std::string&)>& addRow) const;
    // The row of a voice ("code<tab>slot<tab>name"), whatever m_ShowInits says; empty for a
    // number out of range.
    std::string VoiceRow(int voice) const;
    // A voice's category code as its row shows it ("xx" for "--"), and its name bytes.
    std::string ShownCode(int voice) const;
    std::string Name(int voice) const;
    // Names whose voices the list leaves out unless m_ShowInits is set.
    static bool IsInitName(const std::string& name);
    static bool IsDrumRow(const std::string& row);

    // The patch to send for a row: none for a drum row (show kNoDrumsText), else an assembled
    // patch. Raises "Problem assembling patch." when it cannot be assembled.
    std::unique_ptr<EX5Patch> PatchForRow(const std::string& row) const;
    // The same without raising: none with *refusal set to kNoDrumsText or kAssemblyProblemText.
    std::unique_ptr<EX5Patch> TryPatchForRow(const std::string& row, const char** refusal) const;

    bool m_ShowInits = false;

protected:
    std::string m_LoadProblem;
};
