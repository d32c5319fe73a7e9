#pragma once

#include <memory>
#include <string>

#include "voice/VoiceSource.h"

// Opens the voices of a file by its name: a file of dumps for ".syx" and ".mid", else a bank.
class VoiceFile {
public:
    // An empty source of the kind the name asks for, to load.
    static std::unique_ptr<VoiceSource> Make(const std::string& path);
    // Raises as VoiceBank::LoadBank and VoiceDumpFile::Load do.
    static std::unique_ptr<VoiceSource> Load(const std::string& path, bool showInits = false);
};
