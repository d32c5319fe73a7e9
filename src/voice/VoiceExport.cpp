/*
 * Chooses an export format from a file name's ending and gathers the dumps of voices from a
 * VoiceSource. For each voice that cannot be sent, it keeps the voice's number and the refusal
 * TryPatchForRow gave. FileBytes then writes the gathered dumps back to back, or wraps them in a
 * Standard MIDI File.
 */
#include "voice/VoiceExport.h"

#include <algorithm>
#include <cctype>

#include "voice/EX5Patch.h"
#include "voice/StandardMidiFile.h"
#include "voice/VoiceSource.h"

namespace {

bool EndsWithNoCase(const std::string& name, const std::string& ending) {
    return name.size() > ending.size() &&
           std::equal(ending.rbegin(), ending.rend(), name.rbegin(), [](char a, char b) {
               // Only the name's character is lowercased, so the ending must be given in
               // lowercase. A name that is just ".syx" does not match, since it is no longer than
               // the ending.
               return a == std::tolower(static_cast<unsigned char>(b));
           });
}

}  // namespace

std::optional<VoiceExport::Format> VoiceExport::FormatOfName(const std::string& name) {
    if (EndsWithNoCase(name, ".syx")) {
        return Format::Sysex;
    }
    if (EndsWithNoCase(name, ".mid")) {
        return Format::MidiFile;
    }
    return std::nullopt;
}

void VoiceExport::Add(const VoiceSource& source, int voice) {
    const char* refusal = nullptr;
    const std::unique_ptr<EX5Patch> patch = source.TryPatchForRow(source.VoiceRow(voice), &refusal);
    if (!patch) {
        m_Skips.push_back({voice, refusal});
        return;
    }
    const uint8_t* dump = patch->BuildDump();
    // The bytes are copied before the patch is destroyed at the end of Add.
    m_Dumps.emplace_back(dump, dump + patch->GetDumpLength());
}

void VoiceExport::AddBank(const VoiceSource& source) {
    for (int voice = 0; voice < source.VoiceCount(); ++voice) {
        Add(source, voice);
    }
}

std::vector<uint8_t> VoiceExport::FileBytes(Format format) const {
    if (format == Format::MidiFile) {
        return StandardMidiFile::OfSysex(m_Dumps);
    }
    std::vector<uint8_t> bytes;
    for (const std::vector<uint8_t>& dump : m_Dumps) {
        bytes.insert(bytes.end(), dump.begin(), dump.end());
    }
    return bytes;
}
