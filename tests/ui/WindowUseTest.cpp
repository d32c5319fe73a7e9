/*
 * Uses the whole window as a user would, through WindowUser: each test saves any settings first,
 * then Run shows the dialog and performs its steps inside the dialog's modal loop. When Run
 * returns, the test checks the dialog result and the settings that the window stored on closing.
 * The checks cover start-up identification, focus and Return handling, the keep-on-top box, sends
 * and auditions, number fields, busy jobs, tree scrolling and ways of ending the window. The
 * helpers in the anonymous namespace turn widget state into values that can be compared: note
 * lists, a checkbox state, the on-top flag and the cursor shape.
 */
#include <sys/stat.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>
#include <QWindow>
#include <cstdio>

#include "Beeper.h"
#include "CSonavistDlg.h"
#include "ui/BankRows.h"
#include "ui/ControlIds.h"
#include "ui/MessageBoxAnswer.h"
#include "ui/WindowUser.h"

namespace {

// Control ids of the window.

using Notes = QList<QPair<int, int>>;

// Pairs each note with the same velocity, in the given order; for {60, 64, 67} and 64 it gives
// (60,64), (64,64), (67,64), matching what NotesFrom reports.
Notes NoteOns(const QList<int>& notes, int velocity) {
    Notes ons;
    for (const int note : notes) {
        ons.append({note, velocity});
    }
    return ons;
}

// The note-offs expected after releasing any audition button: the same five notes with velocity 0,
// whichever notes that button played.
const QList<int> kOffs = {60, 63, 64, 67, 72};
// The first voice of Demo1, in the tab-separated form in which the voice list shows its rows.
const QString kVelvetGrand = QStringLiteral("Pf\tI1-001\tVelvet Grand");

// False when no checkbox is returned for the id, as well as when the box is clear.
bool Checked(const WindowUser& user, int id) {
    const auto* check = user.Control<QCheckBox>(id);
    return check && check->isChecked();
}

// The hint must be set on the widget and, once a native window exists, on that window's flags too,
// so a flag changed on only one of them does not count.
bool OnTop(const WindowUser& user) {
    const QWidget* window = user.Dialog();
    return (window->windowFlags() & Qt::WindowStaysOnTopHint) &&
           (!window->windowHandle() ||
            (window->windowHandle()->flags() & Qt::WindowStaysOnTopHint));
}

Qt::CursorShape Cursor(const WindowUser& user) {
    return user.Dialog()->cursor().shape();
}

// Full path of a demo bank in the folder that SONAVIST_DEMO_BANKS names, as opposed to the copy on
// the test volume.
QString Demo(const char* name) {
    return QStringLiteral(SONAVIST_DEMO_BANKS) + name;
}

}  // namespace

class WindowUseTest : public QObject {
    Q_OBJECT

private slots:
    // Only creates the user and removes a log left by an earlier test; each test saves its own
    // settings, so some start as a first run.
    void init();
    void cleanup();
    void startsFromSettings_data();
    void startsFromSettings();
    void focusAloneChoosesNothing();
    void onTopKeepsWindowAndLoop_data();
    void onTopKeepsWindowAndLoop();
    void bankListedWithOptions();
    void voiceSent_data();
    void voiceSent();
    void returnEndsOnlyOnQuit_data();
    void returnEndsOnlyOnQuit();
    void loadErrorLeavesNothingToSend_data();
    void loadErrorLeavesNothingToSend();
    void namesOfAnyBytesListedAndOpened();
    void auditionPlaysWhileHeld_data();
    void auditionPlaysWhileHeld();
    void fieldsTypedAndStepped();
    void numbersOutOfRangeRefused_data();
    void numbersOutOfRangeRefused();
    void launchDuringJobBeeps();
    void busyWhileJobRuns();
    void treeShowsSavedFolder_data();
    void treeShowsSavedFolder();
    void listsNeedNoSidewaysScrolling();
    void quitShowsKeyboardFocus();
    void windowEnds_data();
    void windowEnds();

private:
    std::unique_ptr<WindowUser> m_User;
};

void WindowUseTest::init() {
    m_User = std::make_unique<WindowUser>();
    QFile::remove("Sonavist.log");
}

void WindowUseTest::cleanup() {
    m_User.reset();
}

void WindowUseTest::startsFromSettings_data() {
    QTest::addColumn<bool>("saved");
    QTest::newRow("first run") << false;
    QTest::newRow("saved settings") << true;
}

// The start-up identification shows while it runs; the fields show the settings; the tree opens
// at the saved folder once the identification has ended.
void WindowUseTest::startsFromSettings() {
    QFETCH(bool, saved);
    WindowUser& user = *m_User;
    if (saved) {
        // The second argument ticks keep-on-top, so the saved case is checked against an on-top
        // window.
        user.SaveSettings(user.Volume(), 1);
    }
    user.Run([&] {
        // These checks run before WaitIdle, while the start-up identification is still going on.
        QCOMPARE(user.Text(kInstrument), QStringLiteral("Identifying..."));
        QCOMPARE(Cursor(user), Qt::BusyCursor);
        QVERIFY(!user.Enabled(kQuit) && !user.Enabled(kId));
        QVERIFY(user.WaitIdle());
        // A first run has no device chosen, and the identification says so.
        const QString instrument = user.Text(kInstrument);
        QVERIFY2(
            saved ? instrument == "EX5" : instrument.endsWith(" Cannot open MIDI device for input"),
            qPrintable(instrument));
        QCOMPARE(Cursor(user), Qt::ArrowCursor);
        QCOMPARE(user.Text(kDeviceNo), QStringLiteral("1"));
        // The saved case expects the settings that SaveSettings writes, and the first run expects
        // zeros.
        QCOMPARE(user.Text(kSysexDelay), saved ? QStringLiteral("2") : QStringLiteral("0"));
        QCOMPARE(user.Text(kMidiDelay), saved ? QStringLiteral("1000") : QStringLiteral("0"));
        const QString port = saved ? QStringLiteral("Sonavist Virtual EX5") : QString();
        QCOMPARE(user.Control<QComboBox>(kMidiIn)->currentText(), port);
        QCOMPARE(user.Control<QComboBox>(kMidiOut)->currentText(), port);
        QCOMPARE(Checked(user, kOnTop), saved);
        QCOMPARE(OnTop(user), saved);
        QVERIFY(!user.Enabled(kNote) && !user.Enabled(kCatOrder) && !user.Enabled(kShowInits));
        QCOMPARE(user.Rows(kFiles),
                 saved ? QStringList({"Demo1.s1v", "Demo2.s1v"}) : QStringList());
        QCOMPARE(user.Text(kPathLine), saved ? QString::fromUtf8(user.Volume()) : QString());
        const auto selected = user.Control<QTreeWidget>(kTree)->selectedItems();
        QCOMPARE(selected.size(), saved ? 1 : 0);
        QVERIFY(user.Press(Qt::Key_Escape));
        QVERIFY(!user.WindowOpen());
    });
    // Settings are stored as four bytes, lowest first, so 1 is "hex:01,00,00,00".
    QCOMPARE(user.StoredSetting("keepontop"), saved ? "hex:01,00,00,00" : "hex:00,00,00,00");
    QCOMPARE(user.StoredSetting("Path"), saved ? '"' + user.Volume() + '"' : QByteArray("\"\""));
}

// Tabbing through the tree and the file list after a first run's identification leaves both
// without a choice; Return chooses the file that has the focus.
void WindowUseTest::focusAloneChoosesNothing() {
    WindowUser& user = *m_User;
    user.Run([&] {
        QVERIFY(user.WaitIdle());
        QVERIFY(user.WaitActive());
        // Clicking the Instrument text puts the focus at a known place before the Tabs.
        QVERIFY(user.Click(kInstrument));
        QVERIFY(user.Press(Qt::Key_Tab));
        QCOMPARE(user.Dialog()->focusWidget(), user.Control(kTree));
        QVERIFY(user.Control<QTreeWidget>(kTree)->selectedItems().isEmpty());
        QCOMPARE(user.Text(kPathLine), QString());
        QVERIFY(user.Rows(kFiles).isEmpty());
        // The arrow keys choose.
        QVERIFY(user.Press(Qt::Key_Down));
        QVERIFY(user.Press(Qt::Key_Up));
        QCOMPARE(user.Text(kPathLine), QString::fromUtf8(user.Volume()));
        QVERIFY(user.Click(kInstrument));
        QVERIFY(user.Press(Qt::Key_Tab));
        QVERIFY(user.Press(Qt::Key_Tab));
        QCOMPARE(user.Dialog()->focusWidget(), user.Control(kFiles));
        QVERIFY(user.Rows(kVoices).isEmpty());
        QVERIFY(!user.Enabled(kCatOrder));
        // Return on the focused file list chooses its current file, Demo1, and lists its rows.
        QVERIFY(user.Press(Qt::Key_Return));
        QCOMPARE(user.Rows(kVoices), BankRows::Shown(user.VolumePath("Demo1.s1v"), {}));
        QVERIFY(user.Press(Qt::Key_Escape));
    });
    // The folder chosen by keys is the one saved, quoted, at the end.
    QCOMPARE(user.StoredSetting("Path"), '"' + user.Volume() + '"');
}

void WindowUseTest::onTopKeepsWindowAndLoop_data() {
    QTest::addColumn<int>("saved");
    QTest::newRow("clear at start") << 0;
    QTest::newRow("ticked at start") << 1;
}

// The window stays where it is, open and in its modal loop, however often the box changes; the
// last state is saved at the end. Each click is a step of its own, so that the loop must go on for
// the next one to run.
void WindowUseTest::onTopKeepsWindowAndLoop() {
    QFETCH(int, saved);
    WindowUser& user = *m_User;
    user.SaveSettings(user.Volume(), saved);
    QRect place;
    int clicks = 0;
    const auto click = [&] {
        QVERIFY(user.Click(kOnTop));
        // The box alternates starting from the saved state: saved 0 and one click gives ticked,
        // two clicks gives clear.
        const bool ticked = (saved + ++clicks) % 2 == 1;
        QVERIFY(user.WindowOpen());
        QCOMPARE(Checked(user, kOnTop), ticked);
        QCOMPARE(OnTop(user), ticked);
        QCOMPARE(user.Dialog()->geometry(), place);
    };
    // Each lambda is a separate step of Run, so the clicks only happen if the modal loop goes on
    // after each change of the box.
    const int result = user.Run({[&] {
                                     QVERIFY(user.WaitIdle());
                                     // Placed by the window manager, if any, once active.
                                     QVERIFY(user.WaitActive());
                                     // The window's place is taken only once the window is active,
                                     // so a window manager that moves it has already done so.
                                     place = user.Dialog()->geometry();
                                 },
                                 click, click, click,
                                 [&] {
                                     QVERIFY(user.ChooseBank("Demo1.s1v"));
                                     QVERIFY(user.DoubleClickRow(kVoices, kVelvetGrand));
                                     QVERIFY(user.WaitForVoice("Velvet Grand"));
                                     QVERIFY(user.WaitIdle());
                                     QVERIFY(user.Click(kQuit));
                                     QVERIFY(!user.WindowOpen());
                                 }});
    // Quit rejects the dialog, the same result as Escape or the close button in windowEnds.
    QCOMPARE(result, int(QDialog::Rejected));
    // Three clicks invert the saved state, so the stored value is the opposite of the one saved.
    QCOMPARE(user.StoredSetting("keepontop"), saved ? "hex:00,00,00,00" : "hex:01,00,00,00");
}

void WindowUseTest::bankListedWithOptions() {
    WindowUser& user = *m_User;
    user.SaveSettings(user.Volume());
    const QString bank = user.VolumePath("Demo1.s1v");
    user.Run([&] {
        QVERIFY(user.WaitIdle());
        QVERIFY(user.ChooseBank("Demo1.s1v"));
        QCOMPARE(user.Rows(kVoices), BankRows::Shown(bank, {}));
        QVERIFY(user.Enabled(kCatOrder) && user.Enabled(kShowInits));
        // Selects a row, so the test can see that re-sorting keeps it selected.
        QVERIFY(user.ClickRow(kVoices, QStringLiteral("Ba\tI2-002\tSynth Bass")));
        QVERIFY(user.Click(kCatOrder));
        QCOMPARE(user.Rows(kVoices), BankRows::Shown(bank, {"--cat-order"}));
        const auto* voices = user.Control<QListWidget>(kVoices);
        QCOMPARE(voices->selectedItems().value(0)->text(),
                 QStringLiteral("Ba\tI2-002\tSynth Bass"));
        // With Cat Order checked the rows are only re-sorted until they are next built.
        QVERIFY(user.Click(kShowInits));
        // Show Inits changed nothing while Cat Order was ticked; turning Cat Order off rebuilds
        // the rows with inits.
        QCOMPARE(user.Rows(kVoices), BankRows::Shown(bank, {"--cat-order"}));
        QVERIFY(user.Click(kCatOrder));
        QCOMPARE(user.Rows(kVoices), BankRows::Shown(bank, {"--show-inits"}));
        QVERIFY(user.Control<QListWidget>(kVoices)->selectedItems().isEmpty());
        QVERIFY(user.Click(kShowInits));
        QCOMPARE(user.Rows(kVoices), BankRows::Shown(bank, {}));
    });
}

void WindowUseTest::voiceSent_data() {
    QTest::addColumn<bool>("byReturn");
    QTest::addColumn<QString>("row");
    QTest::newRow("double-click, four elements") << false << kVelvetGrand;
    QTest::newRow("Return, one element") << true << "Ba\tI1-003\tDeep Finger";
}

// The instrument holds the voice's dump; the audition follows.
void WindowUseTest::voiceSent() {
    QFETCH(bool, byReturn);
    QFETCH(QString, row);
    WindowUser& user = *m_User;
    user.SaveSettings(user.Volume());
    user.Run([&] {
        QVERIFY(user.WaitIdle());
        QVERIFY(user.ChooseBank("Demo1.s1v"));
        if (byReturn) {
            QVERIFY(user.ClickRow(kVoices, row));
            // Return on a selected row sends it, as a double-click does.
            QVERIFY(user.Press(Qt::Key_Return));
        } else {
            QVERIFY(user.DoubleClickRow(kVoices, row));
        }
        // While the send job runs, Quit and the audition buttons are off.
        QVERIFY(!user.Enabled(kQuit) && !user.Enabled(kNote));
        QVERIFY(user.WaitIdle());
        QVERIFY(user.Enabled(kNote) && user.Enabled(kTrill));
        QVERIFY(user.WaitForVoice(row.section('\t', 2)));
        const auto voice = user.Instrument().LastVoice();
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(voice->dump.data()),
                            qsizetype(voice->dump.size())),
                 BankRows::DumpOf(Demo("Demo1.s1v"), row.toLatin1()));
    });
}

void WindowUseTest::returnEndsOnlyOnQuit_data() {
    QTest::addColumn<int>("clicked");
    QTest::addColumn<int>("backTabs");
    QTest::addColumn<bool>("ends");
    QTest::newRow("Device No field") << kDeviceNo << 0 << false;
    QTest::newRow("file list") << kFiles << 0 << false;
    QTest::newRow("voice list, nothing selected") << kVoices << 0 << false;
    QTest::newRow("Cat Order") << kCatOrder << 0 << false;
    // Quit is reached by clicking the Device No field and pressing Shift+Tab three times, as
    // quitShowsKeyboardFocus does.
    QTest::newRow("Quit") << kDeviceNo << 3 << true;
}

// Return on a control other than "Quit" leaves the window open; on "Quit" it ends it.
void WindowUseTest::returnEndsOnlyOnQuit() {
    QFETCH(int, clicked);
    QFETCH(int, backTabs);
    QFETCH(bool, ends);
    WindowUser& user = *m_User;
    user.SaveSettings(user.Volume());
    user.Run([&] {
        QVERIFY(user.WaitIdle());
        // The file list and Cat Order only hold anything once a bank is listed.
        if (clicked == kFiles || clicked == kCatOrder) {
            QVERIFY(user.ChooseBank("Demo2.s1v"));
        }
        // The file list keeps the focus after ChooseBank, so it is not clicked.
        if (clicked != kFiles) {
            QVERIFY(user.Click(clicked));
        }
        for (int i = 0; i < backTabs; ++i) {
            QVERIFY(user.Press(Qt::Key_Backtab, Qt::ShiftModifier));
        }
        const size_t received = user.Received();
        QVERIFY(user.Press(Qt::Key_Return));
        QCOMPARE(user.WindowOpen(), !ends);
        QVERIFY(user.WaitIdle());
        // Return leaves the message count unchanged, so it started no send or identification.
        QCOMPARE(user.Received(), received);
    });
}

void WindowUseTest::loadErrorLeavesNothingToSend_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    QTest::newRow("short") << "Short.s1v"
                           << "SonavistDlg.cpp:1124 Cannot read voice file #1";
    QTest::newRow("gone since listed") << "Gone.s1v"
                                       << "SonavistDlg.cpp:1118 Cannot open input file #1";
    QTest::newRow("folder") << "Folder.s1v"
                            << "SonavistDlg.cpp:1124 Cannot read voice file #1";
}

// After the error the voice list is empty, whatever the options do next.
void WindowUseTest::loadErrorLeavesNothingToSend() {
    QFETCH(QString, file);
    QFETCH(QString, message);
    WindowUser& user = *m_User;
    QFile demo(Demo("Demo1.s1v"));
    QVERIFY(demo.open(QIODevice::ReadOnly));
    for (const char* name : {"Short.s1v", "Gone.s1v"}) {
        QFile bad(user.VolumePath(name));
        // Both files get the first 1000 bytes of Demo1; Gone.s1v is removed after start-up so that
        // it is listed but missing.
        QVERIFY(bad.open(QIODevice::WriteOnly) && bad.write(demo.read(1000)) == 1000);
    }
    QVERIFY(QDir().mkpath(user.VolumePath("Folder.s1v")));
    user.SaveSettings(user.Volume());
    user.Run([&] {
        QVERIFY(user.WaitIdle());
        QVERIFY(QFile::remove(user.VolumePath("Gone.s1v")));
        QVERIFY(user.ChooseBank("Demo2.s1v"));
        QVERIFY(!user.Rows(kVoices).isEmpty());
        MessageBoxAnswer answer;
        QVERIFY(user.ChooseBank(file));
        QTRY_COMPARE_WITH_TIMEOUT(answer.m_Texts, QStringList{message}, WindowUser::kPatience);
        QCOMPARE(user.Rows(kVoices), QStringList());
        // Toggling Cat Order and Show Inits after the error must not bring back the rows of the
        // bank listed before.
        QVERIFY(user.Click(kCatOrder));
        QVERIFY(user.Click(kShowInits));
        QVERIFY(user.Click(kCatOrder));
        QCOMPARE(user.Rows(kVoices), QStringList());
        QVERIFY(!user.Enabled(kNote));
        QVERIFY(user.Enabled(kQuit));
    });
    // Checked after the window closed: no voice reached the instrument at any point in the test.
    QVERIFY(!user.Instrument().LastVoice());
}

// A folder and a bank whose names are not UTF-8 are listed readably, opened by their bytes, and
// the folder is saved as those bytes.
void WindowUseTest::namesOfAnyBytesListedAndOpened() {
    WindowUser& user = *m_User;
    const QByteArray folder = user.Volume() + "dir\xe9";
    QVERIFY(QDir().mkpath(QString::fromUtf8(user.Volume() + "sub")));
    // ::mkdir and ::rename take raw bytes, so the folder and file names keep the byte 0xE9 as it
    // stands, which is not valid UTF-8.
    QCOMPARE(::mkdir(folder.constData(), 0700), 0);
    QVERIFY(QFile::copy(Demo("Demo2.s1v"), user.VolumePath("sub/x.s1v")));
    QCOMPARE(::rename(QFile::encodeName(user.VolumePath("sub/x.s1v")).constData(),
                      (folder + "/caf\xe9.s1v").constData()),
             0);
    user.SaveSettings(user.Volume());
    user.Run([&] {
        QVERIFY(user.WaitIdle());
        QVERIFY(user.OpenFolder({"Volume", QStringLiteral("dir\u00e9")}));
        QCOMPARE(user.Rows(kFiles), QStringList{QStringLiteral("caf\u00e9.s1v")});
        // The path line shows the same bytes read as Latin-1, with the trailing slash.
        QCOMPARE(user.Text(kPathLine), QString::fromLatin1(folder + '/'));
        QVERIFY(user.ChooseBank(QStringLiteral("caf\u00e9.s1v")));
        QCOMPARE(user.Rows(kVoices), BankRows::Shown(Demo("Demo2.s1v"), {}));
        QVERIFY(user.Press(Qt::Key_Escape));
    });
    // The stored path is the raw bytes in quotes, so the folder that is saved is the one on disk.
    QCOMPARE(user.StoredSetting("Path"), '"' + folder + "/\"");
}

void WindowUseTest::auditionPlaysWhileHeld_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<QList<int>>("notes");
    QTest::newRow("Note") << kNote << QList<int>{60};
    QTest::newRow("Major") << kMajor << QList<int>{60, 64, 67};
    QTest::newRow("Minor") << kMinor << QList<int>{60, 63, 67};
    QTest::newRow("Trill") << kTrill << QList<int>{60, 64, 67, 72};
}

// The notes sound from the press until the release.
void WindowUseTest::auditionPlaysWhileHeld() {
    QFETCH(int, button);
    QFETCH(QList<int>, notes);
    WindowUser& user = *m_User;
    user.SaveSettings(user.Volume());
    user.Run([&] {
        QVERIFY(user.WaitIdle());
        QVERIFY(user.ChooseBank("Demo1.s1v"));
        QVERIFY(user.DoubleClickRow(kVoices, kVelvetGrand));
        QVERIFY(user.WaitIdle());
        QVERIFY(user.WaitForVoice("Velvet Grand"));
        // Only messages after this point are compared, so the notes of the send itself are left
        // out.
        const size_t first = user.Received();
        QWidget* pressed = user.Control(button);
        QTest::mousePress(pressed, Qt::LeftButton);
        // The press sounds the notes at velocity 64 in the order of the data row, and the
        // instrument holds all of them until release.
        QTRY_COMPARE_WITH_TIMEOUT(user.NotesFrom(first), NoteOns(notes, 64), WindowUser::kPatience);
        QCOMPARE(user.Instrument().SoundingNotes().size(), size_t(notes.size()));
        QTest::mouseRelease(pressed, Qt::LeftButton);
        // After the release, the notes-off list for kOffs follows the notes-on, and nothing is
        // left sounding.
        QTRY_COMPARE_WITH_TIMEOUT(user.NotesFrom(first), NoteOns(notes, 64) + NoteOns(kOffs, 0),
                                  WindowUser::kPatience);
        QVERIFY(user.Instrument().SoundingNotes().empty());
    });
}

// Typed numbers reach a job through "ID"; the arrows step within their ranges; what the fields
// held at the end is saved.
void WindowUseTest::fieldsTypedAndStepped() {
    WindowUser& user = *m_User;
    user.SaveSettings(user.Volume());
    user.Run([&] {
        QVERIFY(user.WaitIdle());
        QVERIFY(user.Type(kDeviceNo, "16"));
        QVERIFY(user.Step(kDeviceNoSpin, true));
        QCOMPARE(user.Text(kDeviceNo), QStringLiteral("16"));
        QVERIFY(user.Type(kSysexDelay, "4"));
        QVERIFY(user.Step(kSysexDelaySpin, false));
        // Typed 4 and one step gives 5, and a second step 6; device number 16 stays 16 after its
        // step.
        QCOMPARE(user.Text(kSysexDelay), QStringLiteral("5"));
        QVERIFY(user.Step(kSysexDelaySpin, true));
        QCOMPARE(user.Text(kSysexDelay), QStringLiteral("6"));
        QVERIFY(user.Type(kMidiDelay, "70"));
        QVERIFY(user.Press(Qt::Key_Down));
        QCOMPARE(user.Text(kMidiDelay), QStringLiteral("69"));
        QVERIFY(user.Type(kDeviceNo, "127"));
        // "ID" is offered again once a port list has been opened and closed.
        QVERIFY(!user.Enabled(kId));
        QVERIFY(user.OpenAndClosePortList(kMidiOut));
        QVERIFY(user.Click(kId));
        QVERIFY(user.WaitIdle());
        QCOMPARE(user.Text(kInstrument), QStringLiteral("EX5"));
        QVERIFY(user.Press(Qt::Key_Escape));
    });
    // 127 is stored as 7f, the delay 6 as 06, and the MIDI delay 69 as 45, each in four bytes,
    // lowest first.
    QCOMPARE(user.StoredSetting("deviceno"), "hex:7f,00,00,00");
    QCOMPARE(user.StoredSetting("delay"), "hex:06,00,00,00");
    QCOMPARE(user.StoredSetting("mididelay"), "hex:45,00,00,00");
}

void WindowUseTest::numbersOutOfRangeRefused_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("device no 128") << kDeviceNo << "128"
                                   << "Please enter an integer between 0 and 127.";
    QTest::newRow("sysex delay 60001") << kSysexDelay << "60001"
                                       << "Please enter an integer between 0 and 60000.";
    QTest::newRow("midi delay 999999999") << kMidiDelay << "999999999"
                                          << "Please enter an integer between 0 and 60000.";
    // An empty field gets its own message, not the range message.
    QTest::newRow("empty device no") << kDeviceNo << ""
                                     << "Please enter a positive integer.";
}

// Refused with a message before anything is sent; the window goes on.
void WindowUseTest::numbersOutOfRangeRefused() {
    QFETCH(int, field);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    WindowUser& user = *m_User;
    user.SaveSettings(user.Volume());
    user.Run([&] {
        QVERIFY(user.WaitIdle());
        QVERIFY(user.Type(field, typed));
        // Opening and closing a port list offers "ID", so the click below starts the check of the
        // fields.
        QVERIFY(user.OpenAndClosePortList(kMidiIn));
        const size_t received = user.Received();
        MessageBoxAnswer answer;
        QVERIFY(user.Click(kId));
        QTRY_COMPARE_WITH_TIMEOUT(answer.m_Texts, QStringList{message}, WindowUser::kPatience);
        // After the message, the focus returns to the field holding the refused number.
        QCOMPARE(user.Dialog()->focusWidget(), user.Control(field));
        QCOMPARE(user.Text(kInstrument), QStringLiteral("EX5"));
        QVERIFY(user.Enabled(kQuit) && user.Enabled(kId));
        QCOMPARE(user.Received(), received);
        // A number in range lets the same click run the job, which sends messages to the
        // instrument.
        QVERIFY(user.Type(field, "3"));
        QVERIFY(user.Click(kId));
        QVERIFY(user.WaitIdle());
        QVERIFY(user.Received() > received);
    });
}

// "ID" and a double-click while a send runs both beep and start nothing.
void WindowUseTest::launchDuringJobBeeps() {
    WindowUser& user = *m_User;
    user.SaveSettings(user.Volume());
    user.Run([&] {
        QVERIFY(user.WaitIdle());
        QVERIFY(user.OpenAndClosePortList(kMidiIn));
        QVERIFY(user.ChooseBank("Demo1.s1v"));
        QVERIFY(user.DoubleClickRow(kVoices, kVelvetGrand));
        // The count is read after the send starts; each refused launch while it runs adds one
        // beep.
        const int beeps = Beeper::Count();
        // The job cannot end before this thread handles its completion.
        QVERIFY(user.Click(kId));
        QCOMPARE(Beeper::Count(), beeps + 1);
        QCOMPARE(user.Text(kInstrument), QStringLiteral("EX5"));
        QVERIFY(user.DoubleClickRow(kVoices, QStringLiteral("Ba\tI1-003\tDeep Finger")));
        QCOMPARE(Beeper::Count(), beeps + 2);
        QVERIFY(user.WaitIdle());
        // The send that was running still completes with its own voice; the refused double-click
        // sent nothing.
        QVERIFY(user.WaitForVoice("Velvet Grand"));
    });
}

// The busy cursor shows from a launch until its completion is handled.
void WindowUseTest::busyWhileJobRuns() {
    WindowUser& user = *m_User;
    user.SaveSettings(user.Volume());
    user.Run([&] {
        // Checked before WaitIdle, while the start-up identification runs.
        QCOMPARE(Cursor(user), Qt::BusyCursor);
        QVERIFY(user.WaitIdle());
        QCOMPARE(Cursor(user), Qt::ArrowCursor);
        QVERIFY(user.ChooseBank("Demo1.s1v"));
        QVERIFY(user.DoubleClickRow(kVoices, kVelvetGrand));
        QCOMPARE(Cursor(user), Qt::BusyCursor);
        QVERIFY(user.WaitIdle());
        QCOMPARE(Cursor(user), Qt::ArrowCursor);
    });
}

void WindowUseTest::treeShowsSavedFolder_data() {
    QTest::addColumn<int>("depth");
    QTest::addColumn<int>("siblings");
    QTest::addColumn<int>("longName");
    QTest::newRow("shallow") << 2 << 0 << 0;
    QTest::newRow("below many siblings") << 1 << 300 << 0;
    QTest::newRow("beside a long name") << 3 << 0 << 150;
    QTest::newRow("deep") << 30 << 0 << 0;
}

// The saved folder is selected and in sight; the tree is scrolled sideways only when the
// folder's name would not show otherwise.
void WindowUseTest::treeShowsSavedFolder() {
    QFETCH(int, depth);
    QFETCH(int, siblings);
    QFETCH(int, longName);
    WindowUser& user = *m_User;
    QString relative;
    for (int level = 0; level < depth; ++level) {
        // Builds names padded to two digits, one per level: depth 2 gives "L00/L01/".
        relative += QStringLiteral("L%1/").arg(level, 2, 10, QLatin1Char('0'));
    }
    // Creates a folder of longName copies of 'n' beside the deepest level; when longName is 0 the
    // path ends in "../" and names a folder that already exists.
    QVERIFY(QDir().mkpath(user.VolumePath(relative + "../" + QString(longName, u'n'))));
    QVERIFY(QDir().mkpath(user.VolumePath(relative)));
    for (int i = 0; i < siblings; ++i) {
        // The extra folders "Aside 000" and up sit at the top of the volume, so the saved folder
        // lies below many rows.
        QVERIFY(
            QDir().mkpath(user.VolumePath(QStringLiteral("Aside %1").arg(i, 3, 10, QChar('0')))));
    }
    user.SaveSettings(QFile::encodeName(user.VolumePath(relative)));
    user.Run([&] {
        QVERIFY(user.WaitIdle());
        auto* tree = user.Control<QTreeWidget>(kTree);
        const auto selected = tree->selectedItems();
        QCOMPARE(selected.size(), 1);
        const QRect shown = tree->visualItemRect(selected.first());
        const QRect view = tree->viewport()->rect();
        // Only the vertical middle of the row is tested against the view, so the row is in sight
        // whatever its horizontal offset.
        QVERIFY(view.contains(QPoint(view.center().x(), shown.center().y())));
        const int sideways = tree->horizontalScrollBar()->value();
        const int name = tree->fontMetrics().horizontalAdvance(selected.first()->text(0));
        // The selected name must begin inside the view and fit in its width.
        QVERIFY(shown.left() >= 0 && shown.left() + name < view.width());
        // Only the 30-level case must scroll sideways; the others must show the name without
        // scrolling.
        QCOMPARE(sideways > 0, depth > 10);
    });
}

// Rows that fit show no sideways scroll bar.
void WindowUseTest::listsNeedNoSidewaysScrolling() {
    WindowUser& user = *m_User;
    user.SaveSettings(user.Volume());
    user.Run([&] {
        QVERIFY(user.WaitIdle());
        QVERIFY(user.ChooseBank("Demo1.s1v"));
        for (const int id : {kFiles, kVoices}) {
            auto* list = user.Control<QListWidget>(id);
            // Lets pending layout events run, so the scroll bar's visibility is up to date before
            // it is checked.
            QCoreApplication::processEvents();
            // The id is printed on failure, showing which list scrolled sideways.
            QVERIFY2(!list->horizontalScrollBar()->isVisible(), qPrintable(QString::number(id)));
        }
    });
}

// "Quit" looks different with the keyboard focus than without.
void WindowUseTest::quitShowsKeyboardFocus() {
    WindowUser& user = *m_User;
    user.SaveSettings(user.Volume());
    user.Run([&] {
        QVERIFY(user.WaitIdle());
        QWidget* quit = user.Control(kQuit);
        QVERIFY(user.Click(kDeviceNo));
        // Focus is on Device No, so this is Quit drawn without the focus; three Shift+Tabs then
        // move the focus to Quit.
        const QImage without = quit->grab().toImage();
        for (int i = 0; i < 3; ++i) {
            QVERIFY(user.Press(Qt::Key_Backtab, Qt::ShiftModifier));
        }
        QVERIFY(quit->hasFocus());
        QVERIFY(quit->grab().toImage() != without);
    });
}

void WindowUseTest::windowEnds_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Escape") << "Escape";
    QTest::newRow("Quit") << "Quit";
    QTest::newRow("close button") << "close";
}

// Refused while a job runs, then ends the window with the settings saved: what the number fields
// show where it is a number in range, the last good value elsewhere, without a word.
void WindowUseTest::windowEnds() {
    QFETCH(QString, how);
    WindowUser& user = *m_User;
    user.SaveSettings(user.Volume());
    const auto end = [&user, &how] {
        if (how == "Escape") {
            return user.Press(Qt::Key_Escape);
        }
        if (how == "Quit") {
            return user.Click(kQuit);
        }
        // The close button is simulated by closing the dialog's native window.
        return user.Dialog()->windowHandle()->close();
    };
    MessageBoxAnswer answer;
    const int result = user.Run([&] {
        (void)end();
        QVERIFY(user.WindowOpen());
        QVERIFY(user.WaitIdle());
        QVERIFY(user.Step(kSysexDelaySpin, true));
        QVERIFY(user.Type(kDeviceNo, "12"));
        // 60001 is above the 60000 limit, so on closing the stored delay is the last good value,
        // without a message.
        QVERIFY(user.Type(kSysexDelay, "60001"));
        QVERIFY(user.Type(kMidiDelay, "650"));
        // Closing the native window need not report true; the test relies on WindowOpen instead.
        QVERIFY(end() || how == "close");
        QVERIFY(!user.WindowOpen());
    });
    QCOMPARE(result, int(QDialog::Rejected));
    QCOMPARE(answer.m_Texts, QStringList());
    // 12 is stored as 0c, and 650 as 8a,02, since 650 is 0x028A, lowest byte first.
    QCOMPARE(user.StoredSetting("deviceno"), "hex:0c,00,00,00");
    QCOMPARE(user.StoredSetting("delay"), "hex:06,00,00,00");
    QCOMPARE(user.StoredSetting("mididelay"), "hex:8a,02,00,00");
}

QTEST_MAIN(WindowUseTest)
#include "WindowUseTest.moc"
