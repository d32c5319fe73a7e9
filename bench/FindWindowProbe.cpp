// "Find Voice" over a folder in a process of its own, for its peak memory: every voice of the
// folder ("Every category", an empty name), the index brought up to date first, then the list
// scrolled to its last row. Prints the rows found and ends.
#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <cstdio>

#include "FindVoiceDlg.h"

namespace {

template <typename Widget>
Widget* Control(const QWidget& window, int id) {
    for (Widget* widget : window.findChildren<Widget*>()) {
        if (widget->property("controlId").toInt() == id) {
            return widget;
        }
    }
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: find_window_probe FOLDER\n", stderr);
        return 2;
    }
    FindVoiceDlg find(nullptr, {[](const QByteArray&, int) { return true; }, [] {}});
    find.Present(QByteArray(argv[1]), QByteArray(argv[1]));
    auto* status = Control<QLabel>(find, 1109);
    auto* progress = Control<QProgressBar>(find, 1107);
    auto* results = Control<QAbstractItemView>(find, 1106);
    // Without a bound: a large folder's first scan takes as long as it takes.
    while (progress->isVisible() || !status->text().contains(QStringLiteral("found"))) {
        QTest::qWait(20);
    }
    const int rows = results->model()->rowCount();
    results->scrollToBottom();
    QTest::qWait(50);
    std::printf("%d rows, status: %s\n", rows, qPrintable(status->text()));
    return 0;
}
