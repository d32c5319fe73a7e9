// The window against the built-in instrument, as the user meets it in its modal loop: from
// clicking a bank in the file list to its rows shown, and from double-clicking a voice to the
// instrument holding it. The send's only wait before the instrument holds the voice is the cable
// itself (31,250 baud, 320 microseconds a byte); overhead_ms is what the program adds beyond it.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListWidget>
#include <chrono>
#include <functional>

#include "support/ScratchFolder.h"
#include "ui/ControlIds.h"
#include "ui/WindowUser.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kCableMsPerByte = 0.32;

// Spins the event loop without the pauses of a test's wait, which would count as overhead.
void WaitUntil(const std::function<bool()>& done) {
    while (!done()) {
        QCoreApplication::processEvents();
    }
}

// Runs the measurement in the window's modal loop once the start-up identification has ended:
// the instrument on device 0, the dialog's default SysEx Delay and the lowest MIDI Delay its spin
// offers, the file list showing the demo banks. The job log goes to a scratch folder.
void InWindow(const std::function<void(WindowUser&)>& measure) {
    ScratchFolder scratch("sonavist-bench-voices");
    scratch.MakeCurrent();
    WindowUser user;
    Settings settings = WindowUser::Playing(user.Volume());
    settings.m_SysexDelay = 25;
    settings.m_MidiDelay = 50;
    Settings::Save(settings);
    user.Run([&user, &measure] {
        WaitUntil([&user] { return user.Enabled(kQuit); });
        measure(user);
        WaitUntil([&user] { return user.Enabled(kQuit); });
        (void)user.Click(kQuit);  // the window ends whatever the click returns
    });
}

// Arguments: Cat Order clear (0) or checked (1); Show Inits clear (0, 29 and 20 rows) or
// checked (1, 256 rows each). The two demo banks in turn.
void ChooseBankToRowsShown(benchmark::State& state) {
    InWindow([&state](WindowUser& user) {
        const QString banks[] = {QStringLiteral("Demo1.s1v"), QStringLiteral("Demo2.s1v")};
        if (!user.ChooseBank(banks[0]) || (state.range(1) && !user.Click(kShowInits)) ||
            (state.range(0) && !user.Click(kCatOrder))) {
            state.SkipWithError("the window did not take the options");
            return;
        }
        int file = 0;
        for (auto _ : state) {
            file = 1 - file;
            // Shown once the events the rows caused are handled, painting included.
            if (!user.ChooseBank(banks[file])) {
                state.SkipWithError("no such bank file");
                break;
            }
            QCoreApplication::processEvents();
            if (user.Control<QListWidget>(kVoices)->count() == 0) {
                state.SkipWithError("the bank's rows are not shown");
                break;
            }
        }
    });
}
BENCHMARK(ChooseBankToRowsShown)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// Argument: the row of the first demo bank, a voice of four elements (891 bytes) or of one (435).
void DoubleClickToVoiceHeld(benchmark::State& state) {
    InWindow([&state](WindowUser& user) {
        const QString row = state.range(0) ? QStringLiteral("Ba\tI1-003\tDeep Finger")
                                           : QStringLiteral("Pf\tI1-001\tVelvet Grand");
        if (!user.ChooseBank(QStringLiteral("Demo1.s1v"))) {
            state.SkipWithError("no demo bank");
            return;
        }
        VirtualInstrument& instrument = user.Instrument();
        double cableMs = 0;
        double overheadMs = 0;
        for (auto _ : state) {
            instrument.Reset();
            const auto start = Clock::now();
            if (!user.DoubleClickRow(kVoices, row)) {
                state.SkipWithError("no such row");
                break;
            }
            WaitUntil([&instrument] { return instrument.LastVoice().has_value(); });
            const std::chrono::duration<double> took = Clock::now() - start;
            state.SetIterationTime(took.count());
            cableMs = double(instrument.LastVoice()->dump.size()) * kCableMsPerByte;
            overheadMs += took.count() * 1000 - cableMs;
            WaitUntil([&user] { return user.Enabled(kQuit); });
        }
        state.counters["cable_ms"] = cableMs;
        state.counters["overhead_ms"] =
            benchmark::Counter(overheadMs, benchmark::Counter::kAvgIterations);
    });
}
BENCHMARK(DoubleClickToVoiceHeld)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
