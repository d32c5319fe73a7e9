#pragma once

#include <memory>
#include <string>

#include "voice/VoiceSource.h"

// Opens the voices of a file by its name: a file of dumps for ".syx" and ".mid", else a bank.
class VoiceFile {
public:
    // An empty source of the kind the name asks for, to load.
    static std::unique_ptr<VoiceSource> Make(const std::string& path);
    // The slot text of a voice of the file, by its name: "I1-001" in a bank, "M-001" in a file of
    // dumps.
    static std::string SlotText(const std::string& path, int voice);
    // Raises as VoiceBank::LoadBank and VoiceDumpFile::Load do.
    static std::unique_ptr<VoiceSource> Load(const std::string& path, bool showInits = false);
};
