/*
 * Plays a user through the Bank window with a WindowUser and checks the shown slot rows, the
 * window title and the bank file on disk against what BankEditor, VoiceBank and CarriedVoice
 * compute directly from the same files. Each test opens a bank from the voice list's menu, then
 * drags, copies, pastes, renames, sets a category, saves, saves as, closes or sends. A drag is
 * built from what Ctrl+C puts on the clipboard and delivered as drag enter, move and drop events
 * on the slot table's viewport. A slot row starts with "*" while its slot holds an unsaved change,
 * and the title carries "*" while the bank does.
 */
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <memory>

#include "ui/ControlIds.h"
#include "ui/MessageBoxAnswer.h"
#include "ui/Popups.h"
#include "ui/WindowUser.h"
#include "voice/BankEditor.h"
#include "voice/CarriedVoice.h"
#include "voice/VoiceBank.h"

namespace {

// The voice list's row for voice 0 of Demo1.s1v, tab-separated as category, slot code and name;
// the window rows compare against it exactly.
const QString kVelvet = QStringLiteral("Pf\tI1-001\tVelvet Grand");

// A file that cannot be opened reads as a fixed marker rather than as empty, so a missing file
// shows up plainly in a failed comparison.
QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// The editor's bank bytes as a QByteArray, ready to compare with a file read by ReadFile.
QByteArray Bytes(const BankEditor& editor) {
    const std::vector<uint8_t>& bytes = editor.Bank().Bytes();
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// The bank as the rules make it: `into` with the voice of `from`'s slot put into a slot.
QByteArray Put(const QString& into, int slot, const QString& from, int voice) {
    BankEditor editor;
    editor.Load(QFile::encodeName(into).toStdString());
    VoiceBank source;
    source.LoadBank(QFile::encodeName(from).toStdString());
    // The refusal reason is not looked at; callers pass voices the window accepts.
    const char* refusal = nullptr;
    // The same put the window performs on a drop, so the expected bytes come from the library and
    // not from the window under test.
    editor.Put(slot, *CarriedVoice::OfSlot(source, voice, &refusal));
    return Bytes(editor);
}

}  // namespace

class BankWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    // Destroying the user closes its windows before the next init builds a fresh one.
    void cleanup() { m_User.reset(); }

    void dragFromVoiceListPutsUndoRedoSave();
    void copyAndPasteFromVoiceList();
    void drumVoiceRefused();
    void dragWithinWindowSwaps();
    void renameWithF2_data();
    void renameWithF2();
    void categoryFromContextMenu();
    void saveAsWritesNewBank();
    void closingUnsavedAsks_data();
    void closingUnsavedAsks();
    void doubleClickSends();
    void savingShownBankRefreshesList();

private:
    // Names resolve inside the user's volume folder, where the demo banks are.
    QString Path(const QString& name) const { return m_User->VolumePath(name); }
    QTableView* Slots() const { return m_User->Control<QTableView>(kBankSlots); }
    QString Title() const {
        QWidget* bank = m_User->Control(kBank);
        // Empty when no Bank window is open, so a comparison fails instead of dereferencing null.
        return bank ? bank->windowTitle() : QString();
    }
    // The row of a slot as the Bank window shows it: mark, code, slot, name.
    QString SlotRow(int voice) const { return m_User->Rows(kBankSlots).value(voice); }
    // Chooses the bank in the main window and opens its Bank window from the voice list's menu.
    void OpenBank(const QString& bank);
    // Column 3 is the name column; scrolling first matters because a far slot such as 21 may lie
    // outside the viewport, where visualRect gives a point no click or drop reaches.
    QPoint SlotCentre(int voice) const;
    // Drops the data on the slot as a drag would.
    void DropOnSlot(QMimeData* data, int voice);
    // What the voice list row gives a drag: its copy on the clipboard.
    QMimeData* DragDataOfRow(const QString& row);
    // The same of a slot of the Bank window.
    QMimeData* DragDataOfSlot(int voice);
    // A copy of what Ctrl+C put on the clipboard, which a drag of the same row carries.
    static QMimeData* Copied();
    // F2 on the slot, the name typed over, Return.
    void Rename(int voice, const QString& name);
    // A plain left click in the viewport selects the slot, which Ctrl+C, Ctrl+V, F2 and Return
    // then act on.
    void ClickSlot(int voice) {
        QTest::mouseClick(Slots()->viewport(), Qt::LeftButton, {}, SlotCentre(voice));
    }

    std::unique_ptr<WindowUser> m_User;
};

// Every test starts from a new user whose settings are saved for its volume before the window
// runs.
void BankWindowTest::init() {
    m_User = std::make_unique<WindowUser>();
    m_User->SaveSettings(m_User->Volume());
}

// Waits for idle first, so choosing a bank does not race the main window's own start-up work.
void BankWindowTest::OpenBank(const QString& bank) {
    QVERIFY(m_User->WaitIdle());
    QVERIFY(m_User->ChooseBank(bank));
    QVERIFY(m_User->PickFromMenu(kVoices, QStringLiteral("Edit &Bank...")));
    QTRY_VERIFY(m_User->Visible(kBankSlots));
    // The table lists every slot of a bank, VoiceBank::kVoiceCount rows, whichever bank is opened.
    QCOMPARE(m_User->Rows(kBankSlots).size(), VoiceBank::kVoiceCount);
    QCOMPARE(Title(), bank + " - Bank");
}

QPoint BankWindowTest::SlotCentre(int voice) const {
    const QModelIndex index = Slots()->model()->index(voice, 3);
    Slots()->scrollTo(index);
    return Slots()->visualRect(index).center();
}

// Enter, move and drop go in that order, each checked for acceptance as a real drag would need;
// all carry CopyAction and go to the viewport, where an item view takes drags.
void BankWindowTest::DropOnSlot(QMimeData* data, int voice) {
    QWidget* viewport = Slots()->viewport();
    const QPoint at = SlotCentre(voice);
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QVERIFY(enter.isAccepted());
    QDragMoveEvent move(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QVERIFY(move.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    QVERIFY(drop.isAccepted());
}

// Clearing the clipboard first keeps a stale copy from passing for this one; null when the row
// cannot be clicked or Ctrl+C is not taken, which callers check.
QMimeData* BankWindowTest::DragDataOfRow(const QString& row) {
    QApplication::clipboard()->clear();
    if (!m_User->ClickRow(kVoices, row) || !m_User->Press(Qt::Key_C, Qt::ControlModifier)) {
        return nullptr;
    }
    return Copied();
}

// The slot is clicked before Ctrl+C so the copy is of that slot; null only when the key press is
// not taken.
QMimeData* BankWindowTest::DragDataOfSlot(int voice) {
    QApplication::clipboard()->clear();
    ClickSlot(voice);
    return m_User->PressIn(kBankSlots, Qt::Key_C, Qt::ControlModifier) ? Copied() : nullptr;
}

// Every format is copied into a new object the caller owns, because the clipboard keeps its own
// data and may replace it at the next copy.
QMimeData* BankWindowTest::Copied() {
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    auto* data = new QMimeData;
    for (const QString& format : copied->formats()) {
        data->setData(format, copied->data(format));
    }
    return data;
}

// The dropped voice keeps its category and name but takes the slot's code: slot 4 shows I1-005.
// One undo restores the row and clears both marks, leaving Undo off and Redo on; Ctrl+Shift+Z puts
// the voice back.
void BankWindowTest::dragFromVoiceListPutsUndoRedoSave() {
    m_User->Run([&] {
        OpenBank("Demo2.s1v");
        const QString before = SlotRow(4);
        const QByteArray original = ReadFile(Path("Demo2.s1v"));
        QVERIFY(m_User->ChooseBank("Demo1.s1v"));
        std::unique_ptr<QMimeData> data(DragDataOfRow(kVelvet));
        QVERIFY(data);
        DropOnSlot(data.get(), 4);
        QCOMPARE(SlotRow(4), "*\tPf\tI1-005\tVelvet Grand");
        QCOMPARE(Title(), "Demo2.s1v* - Bank");
        // A screenshot of the Bank window is written only when the variable names a folder.
        const QString folder = qEnvironmentVariable("SONAVIST_SCREENSHOTS");
        if (!folder.isEmpty()) {
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(m_User->Control(kBank)->grab().save(folder + "/bank.png"));
        }
        QVERIFY(m_User->PressIn(kBankSlots, Qt::Key_Z, Qt::ControlModifier));
        QCOMPARE(SlotRow(4), before);
        QCOMPARE(Title(), "Demo2.s1v - Bank");
        QVERIFY(!m_User->Enabled(kBankUndo) && m_User->Enabled(kBankRedo));
        QVERIFY(m_User->PressIn(kBankSlots, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier));
        QCOMPARE(SlotRow(4), "*\tPf\tI1-005\tVelvet Grand");
        QCOMPARE(ReadFile(Path("Demo2.s1v")), original);  // nothing written before Save
        // Computed before saving, because Put reads Demo2.s1v from disk, which the save then
        // overwrites.
        const QByteArray expected = Put(Path("Demo2.s1v"), 4, Path("Demo1.s1v"), 0);
        QVERIFY(m_User->PressIn(kBankSlots, Qt::Key_S, Qt::ControlModifier));
        QCOMPARE(Title(), "Demo2.s1v - Bank");
        // After the save the slot's mark is gone but its contents stay.
        QCOMPARE(SlotRow(4), "\tPf\tI1-005\tVelvet Grand");
        QCOMPARE(ReadFile(Path("Demo2.s1v")), expected);
    });
}

// Ctrl+C in the voice list and Ctrl+V on a selected slot put the voice just as a drag does: slot 9
// becomes I1-010.
void BankWindowTest::copyAndPasteFromVoiceList() {
    m_User->Run([&] {
        OpenBank("Demo2.s1v");
        QVERIFY(m_User->ChooseBank("Demo1.s1v"));
        QVERIFY(m_User->ClickRow(kVoices, kVelvet));
        QVERIFY(m_User->Press(Qt::Key_C, Qt::ControlModifier));
        ClickSlot(9);
        QVERIFY(m_User->PressIn(kBankSlots, Qt::Key_V, Qt::ControlModifier));
        QCOMPARE(SlotRow(9), "*\tPf\tI1-010\tVelvet Grand");
    });
}

// The reason in a box naming the slot, and nothing changed.
void BankWindowTest::drumVoiceRefused() {
    // The answerer is made before the drop so it catches the box; slot 4 is named I1-005 in the
    // reason.
    m_User->Run([&] {
        OpenBank("Demo2.s1v");
        const QStringList before = m_User->Rows(kBankSlots);
        QVERIFY(m_User->ChooseBank("Demo1.s1v"));
        std::unique_ptr<QMimeData> data(DragDataOfRow("Dr\tI1-022\tRock Kit"));
        QVERIFY(data);
        MessageBoxAnswer boxes;
        DropOnSlot(data.get(), 4);
        QTRY_COMPARE(boxes.m_Texts, QStringList{"I1-005: Sorry, no drums yet."});
        QCOMPARE(m_User->Rows(kBankSlots), before);
        QCOMPARE(Title(), "Demo2.s1v - Bank");
    });
}

// Dragging one slot onto another swaps them, and both rows get the change mark.
void BankWindowTest::dragWithinWindowSwaps() {
    m_User->Run([&] {
        OpenBank("Demo1.s1v");
        std::unique_ptr<QMimeData> data(DragDataOfSlot(0));
        QVERIFY(data);
        DropOnSlot(data.get(), 21);  // onto the drum kit, which moves too
        QCOMPARE(SlotRow(0), "*\tDr\tI1-001\tRock Kit");
        QCOMPARE(SlotRow(21), "*\tPf\tI1-022\tVelvet Grand");
    });
}

// An accepted name marks the slot; a refused one leaves the old name unmarked and a box with the
// reason. "Thirteen char" is 13 characters, one over the limit of 12.
void BankWindowTest::renameWithF2_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QStringList>("boxes");
    QTest::newRow("accepted") << "My Piano"
                              << "*\tPf\tI1-001\tMy Piano" << QStringList();
    QTest::newRow("too long") << "Thirteen char"
                              << "\tPf\tI1-001\tVelvet Grand"
                              << QStringList{"I1-001: A name has 1 to 12 characters, not 13"};
    QTest::newRow("beyond ASCII")
        << "Café"
        << "\tPf\tI1-001\tVelvet Grand"
        << QStringList{"I1-001: A name takes printable ASCII characters only, not \"é\""};
}

// Ctrl+A selects the whole old name so the typed text replaces it; the focus widget must be the
// editor F2 opened, not the table.
void BankWindowTest::Rename(int voice, const QString& name) {
    ClickSlot(voice);
    QVERIFY(m_User->PressIn(kBankSlots, Qt::Key_F2));
    QWidget* field = QApplication::focusWidget();
    QVERIFY(field && field != Slots());
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    for (const QChar c : name) {
        // A key beyond Latin-1's lower half arrives as its text, as a keyboard layout gives it.
        QKeyEvent press(QEvent::KeyPress, c.unicode() < 0x80 ? int(c.toUpper().unicode()) : 0,
                        Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
    }
    QTest::keyClick(field, Qt::Key_Return);
}

// The answerer exists before the rename, so a refusal box during Return is caught.
void BankWindowTest::renameWithF2() {
    QFETCH(QString, typed);
    QFETCH(QString, row);
    QFETCH(QStringList, boxes);
    m_User->Run([&] {
        OpenBank("Demo1.s1v");
        MessageBoxAnswer answer;
        Rename(0, typed);
        // The editor hands its text over once the key has been handled.
        QTRY_COMPARE(SlotRow(0), row);
        QTRY_COMPARE(answer.m_Texts, boxes);
    });
}

// The menu handler is registered before the right click that opens the menu; it opens the
// "&Category" submenu, waits until it shows and picks a category, so slot 2 (I1-003) becomes Ld.
void BankWindowTest::categoryFromContextMenu() {
    m_User->Run([&] {
        OpenBank("Demo1.s1v");
        Popups::WhenShown<QMenu>([](QMenu* menu) {
            Popups::ClickAction(menu, "&Category");
            QMenu* categories = nullptr;
            for (QAction* action : menu->actions()) {
                // Keeps the last action that has a submenu.
                categories = action->menu() ? action->menu() : categories;
            }
            QVERIFY(categories && QTest::qWaitFor([categories] { return categories->isVisible(); },
                                                  WindowUser::kPatience));
            Popups::ClickAction(categories, "Ld  Synth Lead");
        });
        QWidget* window = Slots()->window();
        // The click goes to the window handle with mapped coordinates, the way the platform
        // delivers it, so the press opens the context menu.
        QTest::mouseClick(window->windowHandle(), Qt::RightButton, {},
                          Slots()->viewport()->mapTo(window, SlotCentre(2)));
        QTRY_COMPARE(SlotRow(2), "*\tLd\tI1-003\tDeep Finger");
    });
}

// The bank with slots 1 and 2 swapped is saved under a name without ending; it gets ".s1v", the
// window takes the new name, and Demo1.s1v stays as it was.
void BankWindowTest::saveAsWritesNewBank() {
    m_User->Run([&] {
        OpenBank("Demo1.s1v");
        const QByteArray original = ReadFile(Path("Demo1.s1v"));
        std::unique_ptr<QMimeData> data(DragDataOfSlot(1));
        DropOnSlot(data.get(), 2);
        const QString mine = Path("Mine");
        Popups::WhenShown<QFileDialog>(
            [mine](QFileDialog* dialog) { Popups::TypeFileName(dialog, mine); });
        QVERIFY(m_User->Click(kBankSaveAs));
        QTRY_COMPARE(Title(), "Mine.s1v - Bank");
        BankEditor expected;
        expected.Load(QFile::encodeName(Path("Demo1.s1v")).toStdString());
        // The expected bank is the same swap done by BankEditor on the original file.
        expected.Swap(1, 2);
        QCOMPARE(ReadFile(Path("Mine.s1v")), Bytes(expected));
        QCOMPARE(ReadFile(Path("Demo1.s1v")), original);
    });
}

// Cancel keeps the window open and the file unwritten, Discard closes without writing, Save closes
// and writes.
void BankWindowTest::closingUnsavedAsks_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("written");
    QTest::newRow("cancel") << int(QMessageBox::Cancel) << true << false;
    QTest::newRow("discard") << int(QMessageBox::Discard) << false << false;
    QTest::newRow("save") << int(QMessageBox::Save) << false << true;
}

// Escape on a changed bank asks; the handler records the question and clicks the row's button, and
// "written" is checked as the file differing from its original bytes.
void BankWindowTest::closingUnsavedAsks() {
    QFETCH(int, answer);
    QFETCH(bool, open);
    QFETCH(bool, written);
    m_User->Run([&] {
        OpenBank("Demo1.s1v");
        const QByteArray original = ReadFile(Path("Demo1.s1v"));
        std::unique_ptr<QMimeData> data(DragDataOfSlot(0));
        DropOnSlot(data.get(), 1);
        QString question;
        Popups::WhenShown<QMessageBox>([&question, answer](QMessageBox* box) {
            question = box->text();
            box->button(QMessageBox::StandardButton(answer))->click();
        });
        QVERIFY(m_User->PressIn(kBankSlots, Qt::Key_Escape));
        QTRY_COMPARE(question, "Save the changes to Demo1.s1v?");
        QTRY_COMPARE(m_User->Visible(kBankSlots), open);
        QCOMPARE(ReadFile(Path("Demo1.s1v")) != original, written);
    });
}

// The sent voice is the renamed, unsaved one; idle is awaited before the second send, by Return on
// slot 1, so the two sends do not overlap.
void BankWindowTest::doubleClickSends() {
    m_User->Run([&] {
        OpenBank("Demo1.s1v");
        Rename(0, "Audition");
        QTRY_COMPARE(SlotRow(0), "*\tPf\tI1-001\tAudition");
        QTest::mouseDClick(Slots()->viewport(), Qt::LeftButton, {}, SlotCentre(0));
        QVERIFY(m_User->WaitForVoice("Audition"));  // the voice as edited
        QVERIFY(m_User->WaitIdle());
        ClickSlot(1);
        QVERIFY(m_User->PressIn(kBankSlots, Qt::Key_Return));
        QVERIFY(m_User->WaitForVoice("Silk Strings"));
    });
}

// Saving the bank the main window shows makes its voice list read it again: after slots 0 and 1
// swap, Silk Strings is I1-001 and Velvet Grand I1-002.
void BankWindowTest::savingShownBankRefreshesList() {
    m_User->Run([&] {
        OpenBank("Demo1.s1v");
        std::unique_ptr<QMimeData> data(DragDataOfSlot(1));
        DropOnSlot(data.get(), 0);
        QVERIFY(m_User->Click(kBankSave));
        QTRY_COMPARE(m_User->Rows(kVoices).value(0), "St\tI1-001\tSilk Strings");
        QCOMPARE(m_User->Rows(kVoices).value(1), "Pf\tI1-002\tVelvet Grand");
    });
}

QTEST_MAIN(BankWindowTest)
#include "BankWindowTest.moc"
