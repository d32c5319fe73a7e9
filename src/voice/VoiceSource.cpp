/*
 * Gives every source the same handling of rows. VoiceRow builds a row from the common block as
 * category code, slot text and name joined by tabs, and VoiceOfRow reads it back through the
 * subclass's VoiceOfSlot. TryPatchForRow refuses drum rows by their "Dr" code, then asks
 * AssemblePatch; PatchForRow raises only for the assembly refusal.
 */
#include "voice/VoiceSource.h"

#include <cstring>

#include "voice/EX5Info.h"
#include "voice/EX5Patch.h"
#include "voice/EXException.h"

namespace {

// Voices were first assembled by the dialog, and the error line still names that module: logs
// and scripts read it byte for byte.
constexpr const char* kModule = "SonavistDlg.cpp";
constexpr size_t kInitNameLength = 10;

}  // namespace

int VoiceSource::VoiceOfRow(const std::string& row) const {
    const size_t first = row.find('\t');
    // For "Pf\tM-001\tGrand" the slot is "M-001"; a row with fewer than two tabs names no voice.
    const size_t second = first == std::string::npos ? first : row.find('\t', first + 1);
    if (second == std::string::npos) {
        return -1;
    }
    return VoiceOfSlot(row.substr(first + 1, second - first - 1));
}

void VoiceSource::FillVoiceList(const std::function<void(const std::string&)>& addRow) const {
    for (int voice = 0; voice < VoiceCount(); ++voice) {
        if (m_ShowInits || !IsInitName(Name(voice))) {
            addRow(VoiceRow(voice));
        }
    }
}

std::string VoiceSource::VoiceRow(int voice) const {
    if (voice < 0 || voice >= VoiceCount()) {
        return {};
    }
    return ShownCode(voice) + '\t' + SlotText(voice) + '\t' + Name(voice);
}

std::string VoiceSource::ShownCode(int voice) const {
    const char* code = EX5Info().GetCategoryCode(CommonBlock(voice)[kCategoryByte]);
    // A category code beginning with '-' is shown as "xx".
    return code[0] == '-' ? "xx" : code;
}

std::string VoiceSource::Name(int voice) const {
    const char* name = reinterpret_cast<const char*>(CommonBlock(voice).data());
    // Takes up to kNameLength bytes and stops at the first zero byte.
    return std::string(name, strnlen(name, kNameLength));
}

bool VoiceSource::IsInitName(const std::string& name) {
    // "Init Voice 2" matches; a name shorter than ten characters never does.
    return name.compare(0, kInitNameLength, "Init Voice") == 0;
}

bool VoiceSource::IsDrumRow(const std::string& row) {
    return row.compare(0, 2, "Dr") == 0;
}

std::unique_ptr<EX5Patch> VoiceSource::PatchForRow(const std::string& row) const {
    const char* refusal = nullptr;
    auto patch = TryPatchForRow(row, &refusal);
    // Refusals are compared by pointer to the constant, so a drum refusal returns null without
    // raising.
    if (refusal == kAssemblyProblemText) {
        EXException::Raise(kAssemblyProblemText, kModule, 1252);
    }
    return patch;
}

std::unique_ptr<EX5Patch> VoiceSource::TryPatchForRow(const std::string& row,
                                                      const char** refusal) const {
    if (IsDrumRow(row)) {
        *refusal = kNoDrumsText;
        return nullptr;
    }
    auto patch = std::make_unique<EX5Patch>("AssemblPatch", 0);
    if (!AssemblePatch(*patch, row)) {
        *refusal = kAssemblyProblemText;
        return nullptr;
    }
    return patch;
}
