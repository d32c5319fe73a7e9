#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "voice/EX5Patch.h"
#include "voice/EXException.h"
#include "voice/VoiceDump.h"
#include "voice/VoiceDumpFile.h"

// Any bytes, read as a ".syx" stream (first byte even) or a Standard MIDI File (odd), give whole
// messages; every voice found has a row that leads back to it, and the dump rebuilt from it is
// a voice dump that unpacks to the same blocks.

namespace {

constexpr uint8_t kStart = 0xF0;
constexpr uint8_t kEnd = 0xF7;

void CheckVoice(const VoiceDumpFile& file, int voice) {
    const std::string row = file.VoiceRow(voice);
    Check(file.VoiceOfRow(row) == voice);
    const char* refusal = nullptr;
    const auto patch = file.TryPatchForRow(row, &refusal);
    if (!patch) {
        // Texts, not addresses: a literal's address may differ from one object file to another.
        const std::string reason = refusal ? refusal : "";
        Check(reason == VoiceSource::kNoDrumsText || reason == VoiceSource::kAssemblyProblemText);
        return;
    }
    const uint8_t* dump = patch->BuildDump();
    const std::span<const uint8_t> rebuilt(dump, patch->GetDumpLength());
    const auto again = VoiceDump::Unpack(rebuilt);
    Check(again && again->m_Common == patch->m_Common);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::span<const uint8_t> bytes(data + 1, size - 1);
    std::vector<std::vector<uint8_t>> messages;
    const bool read = EXException::Catch(
        [&] { messages = VoiceDumpFile::MessagesOf(data[0] & 1 ? "f.mid" : "f.syx", bytes); },
        [](const EXException*) {});
    Check(read || (data[0] & 1));
    for (const std::vector<uint8_t>& message : messages) {
        Check(message.size() >= 2 && message.front() == kStart && message.back() == kEnd);
    }
    VoiceDumpFile file;
    file.m_ShowInits = true;
    file.SetMessages(messages);
    Check(file.VoiceCount() <= VoiceDumpFile::kMaxVoices);
    for (int voice = 0; voice < file.VoiceCount(); ++voice) {
        CheckVoice(file, voice);
    }
    return 0;
}
