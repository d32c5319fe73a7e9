/*
 * Picks the source kind from the file name and loads it. m_ShowInits is set only after Load
 * returns, so a load that raises leaves no source.
 */
#include "voice/VoiceFile.h"

#include "voice/VoiceBank.h"
#include "voice/VoiceDumpFile.h"

std::unique_ptr<VoiceSource> VoiceFile::Make(const std::string& path) {
    if (VoiceDumpFile::IsDumpFileName(path)) {
        return std::make_unique<VoiceDumpFile>();
    }
    return std::make_unique<VoiceBank>();
}

std::unique_ptr<VoiceSource> VoiceFile::Load(const std::string& path, bool showInits) {
    std::unique_ptr<VoiceSource> source = Make(path);
    source->Load(path);
    source->m_ShowInits = showInits;
    return source;
}
