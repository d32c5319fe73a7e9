// Expanding a folder that holds 10,000 subfolders: reading them and making their tree items.
// Selecting a folder that holds 10,000 bank files: finding them and listing them sorted.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <memory>

#include "CFolderTree.h"
#include "DialogControls.h"
#include "VoiceBrowser.h"
#include "support/FakeFolderSources.h"
#include "support/ScratchFolder.h"
#include "voice/EX5Patch.h"

namespace {

// Each iteration builds, fills and shows a fresh tree with timing paused, so only the expansion
// and the events it causes are timed; destroying the tree is left out of the timing as well.
void BM_ExpandTenThousandFolders(benchmark::State& state) {
    ScratchFolder dir("sonavist-bench-tree");
    QDir root(QString::fromStdString(dir.Path().string()));
    for (int i = 0; i < 10000; ++i) {
        // Five-digit zero padding, e.g. 42 gives "Folder 00042", makes name order match number
        // order.
        root.mkdir(QStringLiteral("Folder %1").arg(i, 5, 10, QLatin1Char('0')));
    }
    const auto volume = std::make_shared<FakeVolumes>(
        std::vector<Volume>{{"Bench", dir.Path().string() + "/", VolumeKind::Fixed}});
    const auto network = std::make_shared<FakeNetwork>();
    for (auto _ : state) {
        state.PauseTiming();
        auto tree = std::make_unique<CFolderTree>();
        tree->SetProviders(volume, network);
        tree->FillFolderTree(QByteArray());
        tree->show();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        tree->expandItem(tree->topLevelItem(0));
        QCoreApplication::processEvents();
        // Reading the child count keeps the expansion's result in use, so it cannot be optimised
        // away.
        benchmark::DoNotOptimize(tree->topLevelItem(0)->childCount());
        state.PauseTiming();
        tree.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ExpandTenThousandFolders)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ListTenThousandBankFiles(benchmark::State& state) {
    ScratchFolder dir("sonavist-bench-files");
    const QString folder = QString::fromStdString(dir.Path().string()) + "/";
    for (int i = 0; i < 10000; ++i) {
        // Each bank file is created empty; the temporary QFile closes at the end of the statement.
        QFile(folder + QStringLiteral("Bank %1.s1v").arg(i, 5, 10, QLatin1Char('0')))
            .open(QIODevice::WriteOnly);
    }
    // The window's pane on its own, the folder chosen in its tree as a click does.
    QDialog window;
    DialogControls controls(&window);
    VoiceBrowser browser(&window, controls, [](std::unique_ptr<EX5Patch>) {});
    window.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        // Emitting the tree's signal directly stands in for the click; the path goes as encoded
        // bytes, and processEvents keeps the work it queues inside the timed loop.
        emit controls.m_FolderTree->FolderSelected(QFile::encodeName(folder));
        QCoreApplication::processEvents();
    }
    // Checked once after all ten selections, so re-listing the same folder must not add duplicate
    // entries.
    if (controls.m_FileList->count() != 10000) {
        state.SkipWithError("the file list should hold every bank file");
    }
}
BENCHMARK(BM_ListTenThousandBankFiles)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
