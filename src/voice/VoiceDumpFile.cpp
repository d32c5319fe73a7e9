/*
 * Loads a file of voice dumps into numbered slots. ReadWhole reads the bytes under a size limit,
 * and MessagesOf splits them into System Exclusive messages according to the name's ending.
 * SetMessages then rebuilds the voice list through Add, which keeps only the messages
 * VoiceDump::Unpack accepts. Slots are "M-" plus three digits, mapped to voice numbers from 0 by
 * SlotText, SlotNumber and VoiceOfSlot, and a row reaches its voice through its slot.
 */
#include "voice/VoiceDumpFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/FileKind.h"
#include "voice/EXException.h"
#include "voice/MidiFileReader.h"
#include "voice/SysexScanner.h"
#include "voice/VoiceExport.h"

namespace {

constexpr const char* kModule = "VoiceDumpFile.cpp";
constexpr size_t kSlotDigits = 3;

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

// The file's bytes; raises with `problem` saying why it cannot give them.
std::vector<uint8_t> ReadWhole(const std::string& path, std::string& problem) {
    // A path that FileKind says may block on open is never opened; file stays null, so the same
    // error path is taken.
    const bool blocks = FileKind::MayBlockOnOpen(path);
    std::unique_ptr<FILE, FileCloser> file(blocks ? nullptr : std::fopen(path.c_str(), "rb"));
    if (!file) {
        // problem is set before raising, so the caller's LoadProblem says why.
        problem = blocks ? "a named pipe or a device, not a file" : std::strerror(errno);
        EXException::Raise("Cannot open input file #1", kModule, __LINE__);
    }
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
        // The limit is checked before appending, so no more than kMaxFileSize bytes are ever held.
        if (bytes.size() + got > VoiceDumpFile::kMaxFileSize) {
            problem = "the file is longer than 64 MiB, more than any file of voice dumps";
            EXException::Raise("Cannot read voice file #1", kModule, __LINE__);
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    if (std::ferror(file.get())) {
        problem = std::strerror(errno);
        EXException::Raise("Cannot read voice file #1", kModule, __LINE__);
    }
    return bytes;
}

}  // namespace

bool VoiceDumpFile::IsDumpFileName(const std::string& path) {
    return VoiceExport::FormatOfName(path).has_value();
}

std::vector<std::vector<uint8_t>> VoiceDumpFile::MessagesOf(const std::string& path,
                                                            std::span<const uint8_t> bytes) {
    // Any name other than ".mid", whether ".syx" or not, is scanned as raw bytes.
    if (VoiceExport::FormatOfName(path) != VoiceExport::Format::MidiFile) {
        return SysexScanner::Messages(bytes);
    }
    auto messages = MidiFileReader::Messages(bytes);
    if (!messages) {
        EXException::Raise("Not a Standard MIDI File", kModule, __LINE__);
    }
    return *messages;
}

void VoiceDumpFile::Load(const std::string& path) {
    // When ReadWhole raises, it has already written its own reason into m_LoadProblem.
    const std::vector<uint8_t> bytes = ReadWhole(path, m_LoadProblem);
    // The one way the messages cannot be read.
    m_LoadProblem = "not a Standard MIDI File of format 0 or 1";
    // The old voices are cleared only after MessagesOf has returned, so a raise from it leaves
    // them in place.
    SetMessages(MessagesOf(path, bytes));
}

void VoiceDumpFile::SetMessages(const std::vector<std::vector<uint8_t>>& messages) {
    m_Voices.clear();
    m_LeftOut = 0;
    for (const std::vector<uint8_t>& message : messages) {
        Add(message);
    }
}

int VoiceDumpFile::Add(std::span<const uint8_t> message) {
    std::optional<VoiceDump> voice = VoiceDump::Unpack(message);
    // Messages that are not voice dumps are not counted as left out.
    if (!voice) {
        return -1;
    }
    if (VoiceCount() == kMaxVoices) {
        ++m_LeftOut;
        return -1;
    }
    m_Voices.push_back(std::move(*voice));
    return VoiceCount() - 1;
}

std::span<const uint8_t> VoiceDumpFile::CommonBlock(int voice) const {
    return m_Voices[static_cast<size_t>(voice)].m_Common;
}

std::string VoiceDumpFile::SlotText(int voice) const {
    char slot[16];
    // Voice 0 gives "M-001", and voice 41 gives "M-042".
    std::snprintf(slot, sizeof slot, "M-%03d", voice + 1);
    return slot;
}

int VoiceDumpFile::SlotNumber(const std::string& slot) {
    // The text must be exactly "M-" and three digits, in that case: "M-07" and "m-007" both give
    // -1.
    if (slot.size() != 2 + kSlotDigits || slot.compare(0, 2, "M-") != 0) {
        return -1;
    }
    int number = 0;
    for (size_t i = 2; i < slot.size(); ++i) {
        if (slot[i] < '0' || slot[i] > '9') {
            return -1;
        }
        number = number * 10 + (slot[i] - '0');
    }
    // "M-000" gives -1, so the smallest slot is 1.
    return number >= 1 ? number : -1;
}

int VoiceDumpFile::VoiceOfSlot(const std::string& slot) const {
    const int number = SlotNumber(slot);
    // "M-005" maps to voice 4 when there are at least five voices, and to -1 otherwise.
    return number >= 1 && number <= VoiceCount() ? number - 1 : -1;
}

std::string VoiceDumpFile::SlotRange() const {
    return VoiceCount() == 0 ? "a voice of the file, which has none"
                             : "M-001 to " + SlotText(VoiceCount() - 1);
}

bool VoiceDumpFile::AssemblePatch(EX5Patch& patch, const std::string& row) const {
    const int voice = VoiceOfRow(row);
    // A row naming no voice gives -1, and the test stops before m_Voices is indexed.
    return voice >= 0 && m_Voices[static_cast<size_t>(voice)].FillPatch(patch);
}
