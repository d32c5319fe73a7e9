#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "MemoryFile.h"
#include "voice/BankEditor.h"
#include "voice/CarriedVoice.h"
#include "voice/EX5Patch.h"
#include "voice/VoiceBank.h"

// Edit sequences on arbitrary bank images never crash, every voice put is what its slot's
// element lookup then finds, and undoing them all gives the image back. The first four input
// bytes seed the whole 197,760-byte image; the rest are edits of four bytes each: kind, slot and
// two arguments. A put takes a voice of the image as edited so far or of the demo bank.

namespace {

const VoiceBank& DemoBank() {
    static const VoiceBank bank = [] {
        VoiceBank demo;
        demo.LoadBank(SONAVIST_DEMO_BANK);
        return demo;
    }();
    return bank;
}

std::vector<uint8_t> Image(const uint8_t* seed) {
    std::minstd_rand random(uint32_t(seed[0]) << 24 | seed[1] << 16 | seed[2] << 8 | seed[3]);
    std::vector<uint8_t> image(VoiceBank::kBankSize);
    std::generate(image.begin(), image.end(), [&random] { return uint8_t(random() >> 8); });
    return image;
}

void CheckPut(const BankEditor& editor, int slot, const CarriedVoice& voice) {
    const VoiceBank& bank = editor.Bank();
    Check(std::ranges::equal(bank.CommonBlock(slot), voice.common));
    const std::array<int, 4> blocks = bank.FindElements(slot);
    size_t next = 0;
    for (size_t number = 0; number < blocks.size(); ++number) {
        const bool carried = next < voice.elements.size() && voice.elements[next].number == number;
        Check(carried == (blocks[number] >= 0));
        if (carried) {
            Check(
                std::ranges::equal(bank.ElementBlock(blocks[number]), voice.elements[next].block));
            ++next;
        }
    }
}

void Edit(BankEditor& editor, const uint8_t* op) {
    const int slot = op[1];
    switch (op[0] % 4) {
        case 0: {
            const VoiceBank& from = op[3] & 1 ? DemoBank() : editor.Bank();
            const char* refusal = nullptr;
            const std::optional<CarriedVoice> voice = CarriedVoice::OfSlot(from, op[2], &refusal);
            if (voice && editor.Put(slot, *voice).empty()) {
                CheckPut(editor, slot, *voice);
            }
            break;
        }
        case 1:
            editor.Swap(slot, op[2]);
            break;
        case 2:
            editor.Rename(slot, std::string(reinterpret_cast<const char*>(op + 2), 2));
            break;
        default:
            editor.SetCategory(slot, std::string(reinterpret_cast<const char*>(op + 2), 2));
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) {
        return 0;
    }
    const std::vector<uint8_t> original = Image(data);
    BankEditor editor;
    editor.Load(MemoryFile(original));
    for (size_t at = 4; at + 4 <= size; at += 4) {
        Edit(editor, data + at);
    }
    Check(editor.Bank().Bytes().size() == VoiceBank::kBankSize);
    while (editor.CanUndo()) {
        editor.Undo();
    }
    Check(editor.Bank().Bytes() == original);
    return 0;
}
