#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "voice/VoiceDump.h"
#include "voice/VoiceSource.h"

// The voices of a file of voice bulk dumps (".syx" raw, ".mid" a Standard MIDI File), in file
// order in the slots M-001 to M-999. Every other message of the file is passed over.
class VoiceDumpFile : public VoiceSource {
public:
    static constexpr int kMaxVoices = 999;
    // Longer files are refused rather than read into memory: 999 dumps take under 1 MB.
    static constexpr size_t kMaxFileSize = 64 * 1024 * 1024;

    // Whether a file name is read as a file of dumps (".syx" or ".mid", in any case).
    static bool IsDumpFileName(const std::string& path);
    // The System Exclusive messages of a file's bytes, read as its name's ending says; raises
    // "Not a Standard MIDI File" for a ".mid" file without the header of format 0 or 1.
    static std::vector<std::vector<uint8_t>> MessagesOf(const std::string& path,
                                                        std::span<const uint8_t> bytes);

    // All or nothing, as for a bank. Raises "Cannot open input file #1", "Cannot read voice file
    // #1" or "Not a Standard MIDI File".
    void Load(const std::string& path) override;
    // The number 1 to 999 of a slot text "M-001" to "M-999", or -1.
    static int SlotNumber(const std::string& slot);

    // Replaces the voices with those of the messages.
    void SetMessages(const std::vector<std::vector<uint8_t>>& messages);
    // Adds the voice of a message as the next slot: its number from 0, or -1 when the message is
    // not a voice dump or all 999 slots are taken (then it counts as left out).
    int Add(std::span<const uint8_t> message);
    // Voice dumps found beyond the 999th, which have no slot.
    int DumpsLeftOut() const { return m_LeftOut; }

    int VoiceCount() const override { return static_cast<int>(m_Voices.size()); }
    std::span<const uint8_t> CommonBlock(int voice) const override;
    std::string SlotText(int voice) const override;
    int VoiceOfSlot(const std::string& slot) const override;
    std::string SlotRange() const override;
    bool AssemblePatch(EX5Patch& patch, const std::string& row) const override;

private:
    std::vector<VoiceDump> m_Voices;
    int m_LeftOut = 0;
};
