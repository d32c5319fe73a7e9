#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "voice/VoiceSource.h"

class EX5Patch;

// The image of one voice-bank file (".s1v"): 256 voices in the banks I1 and I2, their rows for
// the voice list, and the patch of one voice.
class VoiceBank : public VoiceSource {
public:
    static constexpr size_t kBankSize = 197760;
    static constexpr int kVoiceCount = 256;
    static constexpr int kElementBlockCount = 1024;
    static constexpr size_t kDirectoryOffset = 128;
    static constexpr size_t kCommonOffset = 2176;
    static constexpr size_t kElementOffset = 62592;

    VoiceBank();

    // Reads the first kBankSize bytes of the file. All or nothing: on an error the image keeps
    // the previous bank. Raises "Cannot open input file #1" or "Cannot read voice file #1".
    void LoadBank(const std::string& path);
    void Load(const std::string& path) override { LoadBank(path); }

    int VoiceCount() const override { return kVoiceCount; }
    std::string SlotText(int voice) const override { return SlotOfVoice(voice); }
    int VoiceOfSlot(const std::string& slot) const override { return VoiceIndexFromSlot(slot); }
    std::string SlotRange() const override { return "I1-001 to I2-128"; }
    int VoiceOfRow(const std::string& row) const override { return VoiceIndexFromRow(row); }

    // The voice a row stands for, or -1 when the row names none.
    static int VoiceIndexFromRow(const std::string& row);
    // The voice of a slot text "I1-001" to "I2-128", or -1.
    static int VoiceIndexFromSlot(const std::string& slot);
    // The slot text "I1-001" to "I2-128" of voice 0 to 255.
    static std::string SlotOfVoice(int voice);

    // The element block of each of the voice's four elements, -1 where not in use.
    std::array<int, 4> FindElements(int voice) const;
    // The same for every voice at once, in one pass over the directory.
    std::array<std::array<int, 4>, kVoiceCount> FindAllElements() const;
    // The bytes of voice 0 to 255's common block and of element block 0 to 1023.
    std::span<const uint8_t> CommonBlock(int voice) const override;
    std::span<const uint8_t> ElementBlock(int block) const;
    // The whole image, as a file of it holds it.
    const std::vector<uint8_t>& Bytes() const { return m_Bank; }

    bool AssemblePatch(EX5Patch& patch, const std::string& row) const override;

private:
    // The one place that writes into a loaded image, by the edit rules.
    friend class BankEditor;

    const uint8_t* Common(int voice) const;

    std::vector<uint8_t> m_Bank;
};
