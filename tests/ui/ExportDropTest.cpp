/*
 * Checks exporting from the main window's voice list context menu and opening banks and folders by
 * dropping files on it. Export tests right-click a row or the empty list, pick an entry, type a
 * name into the file dialog through Popups, then compare the written file with what VoiceExport
 * makes from the same bank, along with the status line and any message box. Drop tests send drag
 * enter and drop events with URL mime data to the voice list's viewport and check the file list,
 * the folder tree and the voice list. Each test gets a new WindowUser in init and drops it in
 * cleanup.
 */
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <functional>
#include <memory>

#include "ui/ControlIds.h"
#include "ui/MessageBoxAnswer.h"
#include "ui/Popups.h"
#include "ui/WindowUser.h"
#include "voice/StandardMidiFile.h"
#include "voice/VoiceBank.h"
#include "voice/VoiceExport.h"

namespace {

// A file that cannot be opened reads as a fixed marker, never as empty bytes.
QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// The file the command-line export writes for these voices of a bank (all when none).
QByteArray Exported(const QString& bankPath, const std::vector<int>& voices,
                    VoiceExport::Format format) {
    // No voices means the whole bank through AddBank; otherwise each listed voice is added in
    // order.
    VoiceBank bank;
    bank.LoadBank(QFile::encodeName(bankPath).toStdString());
    VoiceExport dumps;
    if (voices.empty()) {
        dumps.AddBank(bank);
    }
    for (const int voice : voices) {
        dumps.Add(bank, voice);
    }
    const std::vector<uint8_t> bytes = dumps.FileBytes(format);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// Drops what the mime data holds at the middle of a widget of the window; true when the window
// took the drag.
bool Drop(QWidget* target, QMimeData* data) {
    // Only enter and drop are sent; a refused enter returns false without dropping, as a real drag
    // would end there.
    const QPoint centre = target->rect().center();
    QDragEnterEvent enter(centre, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) {
        return false;
    }
    QDropEvent drop(QPointF(centre), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

std::unique_ptr<QMimeData> Urls(const QStringList& paths) {
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString& path : paths) {
        urls << (path.contains("://") ? QUrl(path) : QUrl::fromLocalFile(path));
    }
    data->setUrls(urls);
    return data;
}

}  // namespace

class ExportDropTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup() { m_User.reset(); }

    void exportWritesTheFileNamed_data();
    void exportWritesTheFileNamed();
    void exportRefusals_data();
    void exportRefusals();
    void dropOpensFolderAndBank_data();
    void dropOpensFolderAndBank();
    void dropRefusesAnythingElse_data();
    void dropRefusesAnythingElse();

private:
    QListWidget* List(int id) const { return m_User->Control<QListWidget>(id); }
    QString Path(const QString& name) const { return m_User->VolumePath(name); }
    // Right-clicks the row (or the empty list below the rows) and picks the menu entry.
    void RightClickAndPick(const QString& row, const QString& entry);

    std::unique_ptr<WindowUser> m_User;
};

void ExportDropTest::init() {
    m_User = std::make_unique<WindowUser>();
    m_User->SaveSettings(m_User->Volume());
}

// An empty row means a point in the middle of the viewport, two pixels above its bottom; a named
// row must match exactly one item.
void ExportDropTest::RightClickAndPick(const QString& row, const QString& entry) {
    QListWidget* list = List(kVoices);
    QPoint at(list->viewport()->width() / 2, list->viewport()->height() - 2);
    if (!row.isEmpty()) {
        const auto found = list->findItems(row, Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        list->scrollToItem(found.first());
        at = list->visualItemRect(found.first()).center();
    }
    // Registered before the click, since the menu opens during it.
    Popups::WhenShown<QMenu>([entry](QMenu* menu) { Popups::ClickAction(menu, entry); });
    // Through the window, as the platform delivers it: the press opens the context menu.
    QTest::mouseClick(m_User->Dialog()->windowHandle(), Qt::RightButton, {},
                      list->viewport()->mapTo(m_User->Dialog(), at));
}

void ExportDropTest::exportWritesTheFileNamed_data() {
    QTest::addColumn<QString>("bank");
    QTest::addColumn<QString>("row");  // empty: the whole bank
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("written");  // the name the file gets
    QTest::addColumn<int>("voice");
    QTest::addColumn<QString>("status");
    QTest::newRow("voice .syx") << "Demo1.s1v"
                                << "Pf\tI1-001\tVelvet Grand"
                                << "Export &Voice..."
                                << "piano.syx"
                                << "piano.syx" << 0 << "Exported 1 voice to piano.syx";
    QTest::newRow("voice .mid") << "Demo2.s1v"
                                << ""
                                << "Export &Voice..."
                                << "first.mid"
                                << "first.mid" << -1 << "Exported 1 voice to first.mid";
    // Skipped drums count against the bank: 254 + 2 and 255 + 1.
    QTest::newRow("bank .mid") << "Demo1.s1v"
                               << "Pf\tI1-001\tVelvet Grand"
                               << "Export &Bank..."
                               << "all.mid"
                               << "all.mid" << -1
                               << "Exported 254 voices to all.mid (2 drum voices skipped)";
    // A bank exported under a name without ending is written with ".syx".
    QTest::newRow("bank, no ending")
        << "Demo2.s1v"
        << ""
        << "Export &Bank..."
        << "all"
        << "all.syx" << -1 << "Exported 255 voices to all.syx (1 drum voice skipped)";
}

void ExportDropTest::exportWritesTheFileNamed() {
    QFETCH(QString, bank);
    QFETCH(QString, row);
    QFETCH(QString, entry);
    QFETCH(QString, name);
    QFETCH(QString, written);
    QFETCH(int, voice);
    QFETCH(QString, status);
    m_User->Run([&] {
        QVERIFY(m_User->WaitIdle());
        QVERIFY(m_User->ChooseBank(bank));
        // Exporting a voice without a row means the first row; its voice index, read from that
        // row, gives the expected file.
        if (row.isEmpty() && entry == "Export &Voice...") {
            row = List(kVoices)->item(0)->text();
            voice = VoiceBank::VoiceIndexFromRow(row.toLatin1().toStdString());
        }
        const QString path = Path(name);
        Popups::WhenShown<QFileDialog>(
            [path](QFileDialog* dialog) { Popups::TypeFileName(dialog, path); });
        MessageBoxAnswer boxes;
        RightClickAndPick(row, entry);
        // Retried because the file appears only after the dialog closes and the export runs.
        QTRY_VERIFY(QFile::exists(Path(written)));
        const auto format = *VoiceExport::FormatOfName(written.toStdString());
        // A negative voice means the whole bank, the empty list Exported takes for it.
        const std::vector<int> voices = voice < 0 ? std::vector<int>{} : std::vector<int>{voice};
        QCOMPARE(ReadFile(Path(written)), Exported(Path(bank), voices, format));
        QCOMPARE(boxes.m_Texts, QStringList());
        QCOMPARE(m_User->Text(kStatusLine), status);
    });
}

// Drums are refused before any dialog; a wrong ending is refused after the dialog.
void ExportDropTest::exportRefusals_data() {
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("name");  // typed in the save dialog; empty: none shows
    QTest::addColumn<QString>("box");
    QTest::newRow("drums") << "Dr\tI1-022\tRock Kit"
                           << ""
                           << "Sorry, no drums yet.";
    QTest::newRow("other ending") << "Pf\tI1-001\tVelvet Grand"
                                  << "piano.txt"
                                  << "Choose a file name ending in .syx or .mid.";
}

// The reason in a box, and no file.
void ExportDropTest::exportRefusals() {
    QFETCH(QString, row);
    QFETCH(QString, name);
    QFETCH(QString, box);
    m_User->Run([&] {
        QVERIFY(m_User->WaitIdle());
        QVERIFY(m_User->ChooseBank("Demo1.s1v"));
        const QString path = Path(name);
        if (!name.isEmpty()) {
            Popups::WhenShown<QFileDialog>(
                [path](QFileDialog* dialog) { Popups::TypeFileName(dialog, path); });
        }
        // The volume folder's files before and after must match: a refusal leaves no file behind.
        const QStringList before = QDir(Path("")).entryList(QDir::Files);
        MessageBoxAnswer boxes;
        RightClickAndPick(row, "Export &Voice...");
        QTRY_COMPARE(boxes.m_Texts, QStringList{box});
        QCOMPARE(QDir(Path("")).entryList(QDir::Files), before);
        // The status line shows the same reason as the box.
        QCOMPARE(m_User->Text(kStatusLine), box);
    });
}

// Dropping a bank opens its folder and chooses it, an upper-case ending included; dropping a
// folder opens it with nothing chosen and an empty voice list. Both cases see the two banks in
// "sub".
void ExportDropTest::dropOpensFolderAndBank_data() {
    QTest::addColumn<QString>("dropped");  // under the window's folder
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("firstRow");
    QTest::newRow("bank") << "sub/Demo2.s1v"
                          << "sub/"
                          << "Demo2.s1v"
                          << "xx\tI1-001\tinit voice";
    QTest::newRow("bank, upper case") << "sub/LOUD.S1V"
                                      << "sub/"
                                      << "LOUD.S1V"
                                      << "Pf\tI1-001\tVelvet Grand";
    QTest::newRow("folder") << "sub"
                            << "sub/"
                            << ""
                            << "";
}

void ExportDropTest::dropOpensFolderAndBank() {
    QFETCH(QString, dropped);
    QFETCH(QString, folder);
    QFETCH(QString, chosen);
    QFETCH(QString, firstRow);
    // Before the start, as the tree reads a folder's subfolders once.
    QVERIFY(QDir(Path("")).mkpath("sub"));
    QVERIFY(QFile::copy(Path("Demo2.s1v"), Path("sub/Demo2.s1v")));
    // A copy of Demo1, so its first row is Velvet Grand.
    QVERIFY(QFile::copy(Path("Demo1.s1v"), Path("sub/LOUD.S1V")));
    m_User->Run([&] {
        QVERIFY(m_User->WaitIdle());
        MessageBoxAnswer boxes;
        QVERIFY(Drop(List(kVoices)->viewport(), Urls({Path(dropped)}).get()));
        QListWidget* files = List(kFiles);
        QCOMPARE(files->count(), 2);
        QCOMPARE(files->currentItem() ? files->currentItem()->text() : QString(), chosen);
        QListWidget* voices = List(kVoices);
        QCOMPARE(voices->count() > 0 ? voices->item(0)->text() : QString(), firstRow);
        // Control 1010 is the folder tree, which must now point at "sub".
        QCOMPARE(m_User->Control<QTreeWidget>(1010)->currentItem()->text(0), QStringLiteral("sub"));
        QCOMPARE(boxes.m_Texts, QStringList());
    });
}

// Refused: a file that is not a bank, a bank that does not exist, two files at once, a remote URL,
// and data with no URL but a bank path as text.
void ExportDropTest::dropRefusesAnythingElse_data() {
    QTest::addColumn<QStringList>("dropped");  // under the window's folder, or a URL
    QTest::newRow("text file") << QStringList{"notes.txt"};
    QTest::newRow("missing bank") << QStringList{"gone.s1v"};
    QTest::newRow("two banks") << QStringList{"Demo1.s1v", "Demo2.s1v"};
    QTest::newRow("web address") << QStringList{"https://example.org/Demo1.s1v"};
    QTest::newRow("no address") << QStringList{};
}

void ExportDropTest::dropRefusesAnythingElse() {
    QFETCH(QStringList, dropped);
    m_User->Run([&] {
        QVERIFY(m_User->WaitIdle());
        // The empty notes.txt exists, so that case is refused for its ending, not its absence.
        QFile notes(Path("notes.txt"));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.close();
        QStringList paths;
        for (const QString& name : dropped) {
            paths << (name.contains("://") ? name : Path(name));
        }
        const std::unique_ptr<QMimeData> data = Urls(paths);
        // Only the case with no URLs gets text, to show text alone opens nothing.
        if (dropped.isEmpty()) {
            data->setText(Path("Demo1.s1v"));
        }
        MessageBoxAnswer boxes;
        // Refusal is silent: no file chosen, no voices listed and no message box.
        QVERIFY(!Drop(List(kVoices)->viewport(), data.get()));
        QCOMPARE(List(kFiles)->currentItem(), nullptr);
        QCOMPARE(List(kVoices)->count(), 0);
        QCOMPARE(boxes.m_Texts, QStringList());
    });
}

QTEST_MAIN(ExportDropTest)
#include "ExportDropTest.moc"
