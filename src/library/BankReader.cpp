/*
 * Turns one voice file into a BankRecord. Read picks the loader by the file's name: a file of
 * dumps or a bank. Either way, Loaded runs the loader and turns a thrown error into the record's
 * problem. When loading succeeds, each voice adds its slot, shown code, name and fingerprint to
 * the record.
 */
#include "library/BankReader.h"

#include <memory>

#include "library/VoiceFingerprint.h"
#include "voice/EXException.h"
#include "voice/VoiceBank.h"
#include "voice/VoiceDumpFile.h"

namespace {

// The loader's error line, or empty when it read the file.
std::string Loaded(VoiceSource& source, const std::string& path) {
    try {
        source.Load(path);
    } catch (EXException* error) {
        // The thrown pointer is owned here, so it is deleted on return; a null one still gives a
        // message.
        const std::unique_ptr<EXException> owned(error);
        return error ? error->m_Message : "Unidentified error";
    }
    return {};
}

}  // namespace

BankRecord BankReader::Read(const std::string& path) {
    return VoiceDumpFile::IsDumpFileName(path) ? ReadDumps(path) : ReadBank(path);
}

BankRecord BankReader::ReadDumps(const std::string& path) {
    BankRecord record;
    VoiceDumpFile file;
    record.problem = Loaded(file, path);
    if (!record.problem.empty()) {
        return record;
    }
    // The count comes from the file, so a file with no dumps gives no voices and no problem.
    record.voices.reserve(static_cast<size_t>(file.VoiceCount()));
    for (int voice = 0; voice < file.VoiceCount(); ++voice) {
        record.voices.push_back({voice, file.ShownCode(voice), file.Name(voice),
                                 VoiceFingerprint::Of(file.Voice(voice))});
    }
    return record;
}

BankRecord BankReader::ReadBank(const std::string& path) {
    BankRecord record;
    VoiceBank bank;
    record.problem = Loaded(bank, path);
    if (!record.problem.empty()) {
        return record;
    }
    // Elements are found once for the whole bank and handed to each slot's fingerprint by index.
    const auto elements = bank.FindAllElements();
    record.voices.reserve(VoiceBank::kVoiceCount);
    for (int voice = 0; voice < VoiceBank::kVoiceCount; ++voice) {
        record.voices.push_back(
            {voice, bank.ShownCode(voice), bank.Name(voice),
             VoiceFingerprint::Of(bank, voice, elements[static_cast<size_t>(voice)])});
    }
    return record;
}
