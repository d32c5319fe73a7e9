#include "voice/VoiceFile.h"

#include "voice/VoiceBank.h"
#include "voice/VoiceDumpFile.h"

std::unique_ptr<VoiceSource> VoiceFile::Load(const std::string& path, bool showInits) {
    std::unique_ptr<VoiceSource> source;
    if (VoiceDumpFile::IsDumpFileName(path)) {
        auto dumps = std::make_unique<VoiceDumpFile>();
        dumps->Load(path);
        source = std::move(dumps);
    } else {
        auto bank = std::make_unique<VoiceBank>();
        bank->LoadBank(path);
        source = std::move(bank);
    }
    source->m_ShowInits = showInits;
    return source;
}
