#include <benchmark/benchmark.h>

#include <string>

#include "support/ScratchFolder.h"
#include "voice/BankEditor.h"
#include "voice/CarriedVoice.h"
#include "voice/VoiceBank.h"

namespace {

constexpr int kEdits = 1000;

// 1,000 edits, four on each of 250 slots in turn, each changing the bank: a rename, a put of a
// one-element demo voice, its category, and a swap with the next slot.
void MakeEdits(BankEditor& editor, const CarriedVoice& voice) {
    for (int i = 0; i < kEdits; ++i) {
        const int slot = i / 4;
        switch (i % 4) {
            case 0:
                editor.Rename(slot, "Edit " + std::to_string(i));
                break;
            case 1:
                editor.Put(slot, voice);
                break;
            case 2:
                editor.SetCategory(slot, "Pf");
                break;
            default:
                editor.Swap(slot, slot + 1);
                break;
        }
    }
}

// "Deep Finger", I1-003: one element, so the puts never run out of directory entries.
CarriedVoice DemoVoice(const BankEditor& editor) {
    const char* refusal = nullptr;
    return *CarriedVoice::OfSlot(editor.Bank(), 2, &refusal);
}

// Save: the whole image to a temporary file beside the bank, then the rename over it.
void SaveBank(benchmark::State& state) {
    ScratchFolder folder("sonavist-bankbench");
    BankEditor editor;
    editor.Load(SONAVIST_DEMO_BANK);
    editor.Rename(0, "Saved");
    const std::string path = folder.File("saved.s1v");
    for (auto _ : state) {
        if (!editor.Save(path)) {
            state.SkipWithError("cannot save");
        }
    }
}
BENCHMARK(SaveBank)->Unit(benchmark::kMicrosecond);

// Undoing 1,000 edits, one step after the other, back to the bank as opened.
void Undo1000Edits(benchmark::State& state) {
    BankEditor editor;
    editor.Load(SONAVIST_DEMO_BANK);
    const CarriedVoice voice = DemoVoice(editor);
    for (auto _ : state) {
        state.PauseTiming();
        MakeEdits(editor, voice);
        state.ResumeTiming();
        int undone = 0;
        while (editor.CanUndo()) {
            editor.Undo();
            ++undone;
        }
        state.counters["edits"] = undone;
    }
    if (editor.Modified()) {
        state.SkipWithError("undo did not give the bank back");
    }
}
BENCHMARK(Undo1000Edits)->Unit(benchmark::kMicrosecond);

// The 1,000 edits themselves, for comparison.
void Make1000Edits(benchmark::State& state) {
    BankEditor editor;
    editor.Load(SONAVIST_DEMO_BANK);
    const CarriedVoice voice = DemoVoice(editor);
    for (auto _ : state) {
        state.PauseTiming();
        editor.Load(SONAVIST_DEMO_BANK);
        state.ResumeTiming();
        MakeEdits(editor, voice);
    }
}
BENCHMARK(Make1000Edits)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
