/*
 * Drives the main window through WindowUser and checks its controls, its settings file, its port
 * lists, its jobs, and a few widgets on their own. init gives each slot a fresh WindowUser and
 * deletes the log, and cleanup drops that WindowUser. Tests that need a particular driver reset it
 * and build a new one around a NoMidiDriver or VirtualInstrumentDriver subclass defined here.
 * Window tests run inside user.Run, mostly wait with WaitIdle for the start-up identification,
 * act, and close with Escape or Quit. After that, StoredSetting reads what closing saved.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QTreeWidget>
#include <atomic>
#include <memory>
#include <random>
#include <thread>

#include "CAboutDlg.h"
#include "CPushButton.h"
#include "CSignalEdit.h"
#include "midi/NoMidiDriver.h"
#include "midi/virtual/VirtualInstrumentDriver.h"
#include "ui/ControlIds.h"
#include "ui/MessageBoxAnswer.h"
#include "ui/WindowUser.h"

namespace {

// A number as the settings file holds it.
QByteArray Dword(uint32_t value) {
    // Writes the four bytes low byte first, each as two lowercase hex digits: 16 gives
    // hex:10,00,00,00 and 60000 (0xEA60) gives hex:60,ea,00,00. The top byte needs no mask because
    // the value is 32 bits.
    return QByteArray("hex:") + QByteArray::number(value & 0xFF, 16).rightJustified(2, '0') + ',' +
           QByteArray::number((value >> 8) & 0xFF, 16).rightJustified(2, '0') + ',' +
           QByteArray::number((value >> 16) & 0xFF, 16).rightJustified(2, '0') + ',' +
           QByteArray::number(value >> 24, 16).rightJustified(2, '0');
}

QByteArray ReadLog() {
    QFile log("Sonavist.log");
    // A log that cannot be opened reads as empty, so a contains or startsWith check on it fails
    // instead of erroring.
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}

// Catches what an audition button tells its window.
class ButtonEventLog : public QWidget {
public:
    QList<QPair<QEvent::Type, int>> m_Events;
    QPoint m_LastPosition;

protected:
    // Swallows only the two audition event types, recording each one's type and control id and
    // keeping the last position; every other event goes to QWidget as usual.
    bool event(QEvent* event) override {
        if (event->type() == CPushButton::kPressEvent ||
            event->type() == CPushButton::kReleaseEvent) {
            const auto* button = static_cast<CPushButton::Event*>(event);
            m_Events.append({event->type(), button->m_ControlId});
            m_LastPosition = button->m_Position;
            return true;
        }
        return QWidget::event(event);
    }
};

// Lists one input device that is gone by the time its name is read.
class VanishingInput : public NoMidiDriver {
public:
    // The first call reports one input and every later call reports none, so the list is built for
    // a device that no later count includes.
    uint32_t InCount() override { return m_Asked++ == 0 ? 1 : 0; }

private:
    uint32_t m_Asked = 0;
};

// The in-process instrument, whose input can go away between jobs.
class LosableInstrument : public VirtualInstrumentDriver {
public:
    LosableInstrument() : VirtualInstrumentDriver(std::make_shared<VirtualInstrument>()) {}
    MidiResult InOpen(uint32_t index, MidiHandle& handle, InCallback callback,
                      std::uintptr_t instance) override {
        // Once m_Gone is set, every open of the input fails with kMidiBadDeviceId; until then it
        // opens as the virtual instrument does.
        return m_Gone ? kMidiBadDeviceId
                      : VirtualInstrumentDriver::InOpen(index, handle, callback, instance);
    }
    // Set by the test between jobs; being atomic, it can be read from another thread without a
    // data race.
    std::atomic<bool> m_Gone{false};
};

// Devices known by their names alone, set between runs; none opens.
class NamedDevices : public NoMidiDriver {
public:
    uint32_t InCount() override { return static_cast<uint32_t>(m_Ins.size()); }
    // An index past the list gives an empty name instead of reading out of bounds.
    std::string InName(uint32_t i) override { return i < m_Ins.size() ? m_Ins[i] : ""; }
    uint32_t OutCount() override { return static_cast<uint32_t>(m_Outs.size()); }
    std::string OutName(uint32_t i) override { return i < m_Outs.size() ? m_Outs[i] : ""; }
    std::vector<std::string> m_Ins;
    std::vector<std::string> m_Outs;
};

void SaveScreenshot(QWidget& window, const char* name) {
    // The folder comes from SONAVIST_SCREENSHOTS and is created if needed. A failing QVERIFY here
    // marks the test failed but returns only from this helper.
    const QString folder = qEnvironmentVariable("SONAVIST_SCREENSHOTS");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(window.grab().save(folder + "/" + name));
}

}  // namespace

class SonavistDlgTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    // Destroying the WindowUser after each slot makes the next init start from a fresh one.
    void cleanup() { m_User.reset(); }
    void controlsCarryIdsTextsAndTabOrder();
    void spinAnnouncesThenMoves_data();
    void spinAnnouncesThenMoves();
    void badNumberStopsReadingWithMessage_data();
    void badNumberStopsReadingWithMessage();
    void firstRunShowsEmptySettings_data();
    void firstRunShowsEmptySettings();
    void settingsSavedAtCloseAndRestored();
    void portsFoundAgainByName();
    void jobsSayWhatTheyDid();
    void startUpIdentifiesThenFillsTree();
    void typedValueReachesJobOnlyThroughId();
    void secondLaunchRefused();
    void portListErrorShownAndWindowOpens();
    void fileListShowsSortedBankFiles();
    void signalEditSignalsPastItsLength();
    void auditionButtonsTellPressAndRelease();
    void aboutBoxTexts();
    void screenshotAfterStartUp();

private:
    // A folder "Banks" on the volume with bank files in any case, and files that are none.
    void MakeBanks();
    // Returned as bytes so it can be compared directly with the quoted Path setting.
    QByteArray Banks() const { return m_User->Volume() + "Banks/"; }

    std::unique_ptr<WindowUser> m_User;
};

void SonavistDlgTest::init() {
    m_User = std::make_unique<WindowUser>();
    // Removed so that ReadLog sees only the lines written during this slot.
    QFile::remove("Sonavist.log");
}

void SonavistDlgTest::MakeBanks() {
    // mkpath on Banks/Sub.s1v makes a folder whose name looks like a bank file. The expected file
    // lists show it next to A.S1V, a2.s1v and b.s1v, while notes.txt and b.s1v.bak are left out.
    QVERIFY(QDir().mkpath(m_User->VolumePath("Banks/Sub.s1v")));
    for (const char* file : {"b.s1v", "A.S1V", "a2.s1v", "notes.txt", "b.s1v.bak"}) {
        QFile bank(m_User->VolumePath(QStringLiteral("Banks/") + file));
        // Opening for writing creates each file empty; only the names matter.
        QVERIFY(bank.open(QIODevice::WriteOnly));
    }
}

void SonavistDlgTest::controlsCarryIdsTextsAndTabOrder() {
    struct Control {
        int id;
        const char* kind;
        const char* text;
    };
    // Listed in tab order. Labels and group boxes have no tab focus, so they are checked for id,
    // class and text but skipped in the focus chain.
    const Control controls[] = {
        {2, "QPushButton", "Quit"},
        {1000, "QGroupBox", "MIDI Parameters"},
        {1001, "QLabel", "MIDI In:"},
        {1003, "QLabel", "Device No:"},
        {1004, "CPortCombo", ""},
        {1005, "CPortCombo", ""},
        {1006, "QLineEdit", "1"},
        {1007, "CSpinButtonCtrl", ""},
        {1008, "QLabel", "Instrument:"},
        {1009, "QLineEdit", "Identifying..."},
        {1024, "QGroupBox", "Audition"},
        {3, "CPushButton", "Minor..."},
        {4, "CPushButton", "Major..."},
        {5, "CPushButton", "Trill..."},
        {6, "QPushButton", "ID"},
        {1018, "CSignalEdit", ""},
        {1019, "QGroupBox", "Voice Banks"},
        {1010, "CFolderTree", ""},
        {1021, "QLabel", ""},
        {1022, "QListWidget", ""},
        {1023, "QListWidget", ""},
        {1029, "QLabel", ""},
        {1025, "QGroupBox", "Settings"},
        {1026, "QCheckBox", "Cat Order"},
        {1020, "CSignalEdit", ""},
        {1011, "QLabel", "MIDI Out:"},
        {1012, "QLabel", "SysEx Delay:"},
        {1013, "QLineEdit", "0"},
        {1014, "CSpinButtonCtrl", ""},
        {1015, "QLabel", "MIDI Delay:"},
        {1016, "QLineEdit", "0"},
        {1017, "CSpinButtonCtrl", ""},
        {1027, "QCheckBox", "Show Inits"},
        {7, "CPushButton", "Note..."},
        {1028, "QCheckBox", "On top?"},
    };
    WindowUser& user = *m_User;
    user.Run([&] {
        QWidget* previous = nullptr;
        for (const Control& control : controls) {
            QWidget* widget = user.Control(control.id);
            QVERIFY2(widget, qPrintable(QString::number(control.id)));
            QCOMPARE(widget->metaObject()->className(), control.kind);
            const QVariant text =
                widget->property(widget->inherits("QGroupBox") ? "title" : "text");
            QCOMPARE(text.toString(), QString::fromLatin1(control.text));
            // For each tab-focusable control, the first tab-focusable widget after the previous
            // one in the focus chain must carry this control's id.
            if (widget->focusPolicy() & Qt::TabFocus) {
                if (previous) {
                    QWidget* next = previous->nextInFocusChain();
                    // Walks past widgets without tab focus, such as the hidden completion fields.
                    while (!(next->focusPolicy() & Qt::TabFocus)) {
                        next = next->nextInFocusChain();
                    }
                    QCOMPARE(next->property("controlId").toInt(), control.id);
                }
                previous = widget;
            }
        }
        // The completions' hidden fields.
        QVERIFY(user.Control(1018)->isHidden() && user.Control(1020)->isHidden());
        // Waiting for the start-up identification before Escape lets the window close with no job
        // running.
        QVERIFY(user.WaitIdle());
        QVERIFY(user.Press(Qt::Key_Escape));
    });
}

void SonavistDlgTest::spinAnnouncesThenMoves_data() {
    QTest::addColumn<int>("spinId");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("up");
    QTest::addColumn<bool>("byKey");     // the arrow key on the field instead of the arrow
    QTest::addColumn<bool>("readBack");  // "ID" reads the field back before the end
    QTest::addColumn<uint>("member");    // what is saved at the end
    QTest::addColumn<QString>("shownAfter");
    // 16 stepped up stays 16, and 1 stepped down stays 1, so the Device No arrow keeps the range 1
    // to 16.
    QTest::newRow("device no at its top") << 1007 << "16" << true << false << false << 16u << "16";
    QTest::newRow("device no at its bottom") << 1007 << "1" << false << false << false << 1u << "1";
    // Inside the range a step moves by one: 25 goes to 26 up and to 24 down.
    QTest::newRow("sysex delay inside") << 1014 << "25" << true << false << false << 26u << "26";
    QTest::newRow("sysex delay down") << 1014 << "25" << false << false << false << 24u << "24";
    // The MIDI Delay arrow stops at 2000, although a typed value up to 60000 is accepted
    // elsewhere.
    QTest::newRow("midi delay at its top")
        << 1017 << "2000" << true << false << false << 2000u << "2000";
    QTest::newRow("key, device no at its top")
        << 1007 << "16" << true << true << false << 16u << "16";
    QTest::newRow("key, sysex delay down") << 1014 << "25" << false << true << false << 24u << "24";
    // Reading the fields back leaves the member at what the field shows.
    QTest::newRow("read back, device no") << 1007 << "16" << true << false << true << 16u << "16";
    QTest::newRow("read back, midi delay")
        << 1017 << "2000" << true << true << true << 2000u << "2000";
}

// The arrows announce a step before they move and keep their own range; the value kept follows
// the announcement until the field is read back, and closing saves what the field shows.
void SonavistDlgTest::spinAnnouncesThenMoves() {
    QFETCH(int, spinId);
    QFETCH(QString, shown);
    QFETCH(bool, up);
    QFETCH(bool, byKey);
    QFETCH(bool, readBack);
    QFETCH(uint, member);
    QFETCH(QString, shownAfter);
    // Maps each arrow's id to its field's id and to the key it is saved under in the settings
    // file.
    const std::map<int, std::pair<int, const char*>> fields = {
        {kDeviceNoSpin, {kDeviceNo, "deviceno"}},
        {kSysexDelaySpin, {kSysexDelay, "delay"}},
        {kMidiDelaySpin, {kMidiDelay, "mididelay"}}};
    const int field = fields.at(spinId).first;
    WindowUser& user = *m_User;
    // Starting from saved settings lets the window open on the volume and finish its
    // identification.
    user.SaveSettings(user.Volume());
    user.Run([&] {
        QVERIFY(user.WaitIdle());
        QVERIFY(user.Type(field, shown));
        if (byKey) {
            // The arrow key goes to the field that Type just filled, which still has the focus.
            QVERIFY(user.Press(up ? Qt::Key_Up : Qt::Key_Down));
        } else {
            QVERIFY(user.Step(spinId, up));
        }
        QCOMPARE(user.Text(field), shownAfter);
        if (readBack) {
            // Closing a port list offers "ID" again, and clicking it reads the fields back before
            // the window closes.
            QVERIFY(user.OpenAndClosePortList(kMidiIn));
            QVERIFY(user.Click(kId));
            QVERIFY(user.WaitIdle());
        }
        QVERIFY(user.Press(Qt::Key_Escape));
    });
    // Read after Run returns, so this is what closing wrote.
    QCOMPARE(user.StoredSetting(fields.at(spinId).second), Dword(member));
}

void SonavistDlgTest::badNumberStopsReadingWithMessage_data() {
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QList<uint>>("saved");
    QTest::addColumn<bool>("refused");
    // Started from Device No 1, SysEx Delay 2, MIDI Delay 1000. Only digits can be typed.
    QTest::newRow("all numbers") << QStringList{"99", "7", "0"} << QList<uint>{99, 7, 0} << false;
    // The largest SysEx Delay would hold the identification for minutes.
    QTest::newRow("largest") << QStringList{"127", "3", "60000"} << QList<uint>{127, 3, 60000}
                             << false;
    // Closing saves the fields that hold a number in range, the last good value of the others.
    QTest::newRow("empty middle") << QStringList{"9", "", "600"} << QList<uint>{9, 2, 600} << true;
    // 4294967296 is refused, so Device No keeps its last good 1 while the in-range 5 and 6 are
    // saved.
    QTest::newRow("too large") << QStringList{"4294967296", "5", "6"} << QList<uint>{1, 5, 6}
                               << true;
}

// The fields are read in order; the first that is not a number stops the reading with a message
// and "ID" launches nothing.
void SonavistDlgTest::badNumberStopsReadingWithMessage() {
    QFETCH(QStringList, typed);
    QFETCH(QList<uint>, saved);
    QFETCH(bool, refused);
    WindowUser& user = *m_User;
    user.SaveSettings(user.Volume());
    user.Run([&] {
        QVERIFY(user.WaitIdle());
        const int ids[] = {kDeviceNo, kSysexDelay, kMidiDelay};
        for (int i = 0; i < 3; ++i) {
            QVERIFY(user.Type(ids[i], typed[i]));
        }
        // Closing a port list enables "ID" so that the click below can launch a job.
        QVERIFY(user.OpenAndClosePortList(kMidiIn));
        // Taken before the click; an unchanged count afterwards means the refused reading sent
        // nothing.
        const size_t received = user.Received();
        // Created just before the click so it collects only the message raised by reading the
        // fields.
        MessageBoxAnswer answer;
        QVERIFY(user.Click(kId));
        QVERIFY(user.WaitIdle());
        QCOMPARE(answer.m_Texts,
                 refused ? QStringList{"Please enter a positive integer."} : QStringList{});
        QCOMPARE(user.Received() == received, refused);
        QVERIFY(user.Press(Qt::Key_Escape));
    });
    QCOMPARE(user.StoredSetting("deviceno"), Dword(saved[0]));
    QCOMPARE(user.StoredSetting("delay"), Dword(saved[1]));
    QCOMPARE(user.StoredSetting("mididelay"), Dword(saved[2]));
}

void SonavistDlgTest::firstRunShowsEmptySettings_data() {
    QTest::addColumn<QByteArray>("settingsFile");
    QTest::newRow("no settings file") << QByteArray();
    QByteArray noise(4096, '\0');
    // A fixed seed of 8 makes the same 4096 bytes each run.
    std::mt19937 random(8);
    for (char& byte : noise) {
        byte = static_cast<char>(random());
    }
    QTest::newRow("settings file of random bytes") << noise;
}

// Whatever the settings file holds, the window opens with the defaults and saves a clean file.
void SonavistDlgTest::firstRunShowsEmptySettings() {
    QFETCH(QByteArray, settingsFile);
    WindowUser& user = *m_User;
    const QString path = user.SettingsPath();
    // The empty row writes no file at all, so the window starts with none.
    if (!settingsFile.isEmpty()) {
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(settingsFile) == settingsFile.size());
    }
    user.Run([&] {
        // Defaults shown before the identification has finished: Device No 1, both delays 0, no
        // MIDI In entry and an empty path.
        QCOMPARE(user.Text(kDeviceNo), QStringLiteral("1"));
        QCOMPARE(user.Text(kSysexDelay), QStringLiteral("0"));
        QCOMPARE(user.Text(kMidiDelay), QStringLiteral("0"));
        QCOMPARE(user.Control<QComboBox>(kMidiIn)->currentIndex(), -1);
        QCOMPARE(user.Text(kPathLine), QString());
        QVERIFY(!user.Control<QCheckBox>(kOnTop)->isChecked());
        QVERIFY(!user.Enabled(kNote));
        QVERIFY(!user.Enabled(kCatOrder));
        QVERIFY(user.WaitIdle());
        // Even after the identification, with no saved path, the tree has no current item.
        QCOMPARE(user.Control<QTreeWidget>(kTree)->currentItem(), nullptr);
        QVERIFY(user.Click(kQuit));
    });
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // Whatever was there before, closing writes a file that begins with REGEDIT4 and holds an
    // empty quoted Path.
    QVERIFY(saved.readAll().startsWith("REGEDIT4"));
    QCOMPARE(user.StoredSetting("Path"), QByteArray("\"\""));
}

// What the arrows set, the numbers typed and the folder chosen come back at the next start.
void SonavistDlgTest::settingsSavedAtCloseAndRestored() {
    WindowUser& user = *m_User;
    MakeBanks();
    user.Run([&] {
        QVERIFY(user.WaitIdle());
        QVERIFY(user.OpenFolder({"Volume", "Banks"}));
        QCOMPARE(user.Text(kPathLine), QString::fromUtf8(Banks()));
        QVERIFY(user.Step(kSysexDelaySpin, true));
        QVERIFY(user.Step(kMidiDelaySpin, true));
        QVERIFY(user.Step(kDeviceNoSpin, true));
        // Typing 12 replaces what the Device No arrow had just set.
        QVERIFY(user.Type(kDeviceNo, "12"));
        QVERIFY(user.Click(kOnTop));
        QVERIFY(user.Click(kQuit));
        QVERIFY(!user.WindowOpen());
    });
    user.Run([&] {
        QCOMPARE(user.Text(kSysexDelay), QStringLiteral("6"));
        QCOMPARE(user.Text(kMidiDelay), QStringLiteral("51"));
        QCOMPARE(user.Text(kDeviceNo), QStringLiteral("12"));
        QVERIFY(user.Control<QCheckBox>(kOnTop)->isChecked());
        // The restored "On top?" box also sets the window's stay-on-top flag.
        QVERIFY(user.Dialog()->windowFlags() & Qt::WindowStaysOnTopHint);
        auto* tree = user.Control<QTreeWidget>(kTree);
        // The saved folder is selected only once the start-up identification is over.
        QCOMPARE(tree->currentItem(), nullptr);
        QVERIFY(user.WaitIdle());
        QVERIFY(tree->currentItem());
        QCOMPARE(tree->currentItem()->text(0), QStringLiteral("Banks"));
        QVERIFY(user.Press(Qt::Key_Escape));
    });
    // The folder is saved as the volume path plus "Banks/", in double quotes.
    QCOMPARE(user.StoredSetting("Path"), '"' + Banks() + '"');
}

// Indices shift as devices come and go: the lists find the saved devices by name (settings without
// names by index), a vanished one leaves its list without a selection and the other as it was,
// also when a list is dropped down later.
void SonavistDlgTest::portsFoundAgainByName() {
    // The WindowUser made by init is dropped before the one with this driver is built.
    m_User.reset();
    auto driver = std::make_shared<NamedDevices>();
    driver->m_Ins = {"A in", "B in"};
    driver->m_Outs = {"A out", "B out"};
    m_User = std::make_unique<WindowUser>(driver);
    WindowUser& user = *m_User;
    user.SaveSettings(user.Volume());
    const auto in = [&user] { return user.Control<QComboBox>(kMidiIn); };
    const auto out = [&user] { return user.Control<QComboBox>(kMidiOut); };
    user.Run([&] {
        QVERIFY(user.WaitIdle());
        QCOMPARE(in()->currentText(), QStringLiteral("A in"));
        QVERIFY(user.ChooseEntry(kMidiIn, "B in"));
        QVERIFY(user.ChooseEntry(kMidiOut, "B out"));
        QVERIFY(user.Press(Qt::Key_Escape));
    });
    // Saved by index (B in and B out are both at 1) and by name.
    QCOMPARE(user.StoredSetting("midiin"), Dword(1));
    QCOMPARE(user.StoredSetting("midiout"), Dword(1));
    QCOMPARE(user.StoredSetting("midiinname"), QByteArray("\"B in\""));
    QCOMPARE(user.StoredSetting("midioutname"), QByteArray("\"B out\""));

    // B in is now at index 2 and B out is gone, so In must be found again by name and Out has
    // nothing to match.
    driver->m_Ins = {"C in", "A in", "B in"};
    driver->m_Outs = {"A out", "C out"};
    user.Run([&] {
        QVERIFY(user.WaitIdle());
        QCOMPARE(in()->currentText(), QStringLiteral("B in"));
        // The vanished output leaves its list without a selection, and dropping down the In list
        // below leaves that unchanged.
        QCOMPARE(out()->currentIndex(), -1);
        QVERIFY(user.OpenAndClosePortList(kMidiIn));
        QCOMPARE(in()->currentText(), QStringLiteral("B in"));
        QCOMPARE(out()->currentIndex(), -1);
        QVERIFY(user.Press(Qt::Key_Escape));
    });
    // Closing saves the new index of B in, and an empty name for the unselected output.
    QCOMPARE(user.StoredSetting("midiin"), Dword(2));
    QCOMPARE(user.StoredSetting("midioutname"), QByteArray("\"\""));
}

// What the last job did: the identification's answer or its first error line in the Instrument
// field, the send's in the status line; the audition unlocks either way.
void SonavistDlgTest::jobsSayWhatTheyDid() {
    m_User.reset();
    auto driver = std::make_shared<LosableInstrument>();
    m_User = std::make_unique<WindowUser>(driver);
    WindowUser& user = *m_User;
    user.SaveSettings(user.Volume());
    user.Run([&] {
        QVERIFY(user.WaitIdle());
        // The identification's answer goes to the Instrument field.
        QCOMPARE(user.Text(kInstrument), QStringLiteral("EX5"));
        // Sending a voice needs the open instrument input, which the flag below will take away.
        QVERIFY(user.ChooseBank("Demo1.s1v"));
        QVERIFY(user.DoubleClickRow(kVoices, "Pf\tI1-001\tVelvet Grand"));
        QVERIFY(user.WaitIdle());
        QCOMPARE(user.Text(kStatusLine),
                 QStringLiteral("Sent I1-001 Velvet Grand to Sonavist Virtual EX5"));
        QVERIFY(user.Enabled(kNote));

        // From here every input open fails, so the next send ends with an error.
        driver->m_Gone = true;
        QVERIFY(user.DoubleClickRow(kVoices, "St\tI1-002\tSilk Strings"));
        QVERIFY(user.WaitIdle());
        const QString error = user.Text(kStatusLine);
        // The status line gets the error's first line, which starts with the source file and ends
        // with the device message.
        QVERIFY2(error.startsWith("MidiInWin.cpp:") &&
                     error.endsWith(" Cannot open MIDI device for input"),
                 qPrintable(error));
        // The audition stays enabled after a failed send as well as after a successful one.
        QVERIFY(user.Enabled(kNote));
        QVERIFY(user.OpenAndClosePortList(kMidiIn));
        QVERIFY(user.Click(kId));
        QVERIFY(user.WaitIdle());
        // A failed identification puts the same error line into the Instrument field.
        QCOMPARE(user.Text(kInstrument), error);
        QVERIFY(user.Press(Qt::Key_Escape));
    });
}

// The tree waits for the start-up identification; each port list closed offers "ID" again; a
// later identification leaves the tree as it is.
void SonavistDlgTest::startUpIdentifiesThenFillsTree() {
    WindowUser& user = *m_User;
    MakeBanks();
    user.SaveSettings(Banks());
    user.Run([&] {
        auto* tree = user.Control<QTreeWidget>(kTree);
        // While the start-up identification runs, "ID" and "Quit" are disabled and the tree is
        // empty.
        QVERIFY(!user.Enabled(kId));
        QVERIFY(!user.Enabled(kQuit));
        QCOMPARE(tree->topLevelItemCount(), 0);
        QCOMPARE(user.Text(kInstrument), QStringLiteral("Identifying..."));
        QVERIFY(user.WaitIdle());
        QCOMPARE(user.Text(kInstrument), QStringLiteral("EX5"));
        // The tree is filled only after the answer, with two top-level items, the saved Banks
        // folder current, and its bank files sorted without regard to case.
        QCOMPARE(tree->topLevelItemCount(), 2);
        QCOMPARE(tree->currentItem()->text(0), QStringLiteral("Banks"));
        QCOMPARE(user.Rows(kFiles), QStringList({"A.S1V", "a2.s1v", "b.s1v", "Sub.s1v"}));
        // "ID" stays disabled after start-up until a port list has been closed.
        QVERIFY(!user.Enabled(kId));
        // Each of the two port lists enables "ID" once closed, and a click disables it again until
        // that job is done.
        for (const int ports : {kMidiIn, kMidiOut}) {
            QVERIFY(user.OpenAndClosePortList(ports));
            QVERIFY(user.Enabled(kId));
            QVERIFY(user.Click(kId));
            QVERIFY(!user.Enabled(kId));
            QVERIFY(user.WaitIdle());
        }
        const QRect volume = tree->visualItemRect(tree->topLevelItem(0));
        // Clicks inside the first top-level row, one row-height from its left edge, to make that
        // item current.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          QPoint(volume.left() + volume.height(), volume.center().y()));
        QCOMPARE(tree->currentItem(), tree->topLevelItem(0));
        QVERIFY(user.OpenAndClosePortList(kMidiIn));
        QVERIFY(user.Click(kId));
        QVERIFY(user.WaitIdle());
        // The later identification keeps the item chosen by the click and answers EX5 again.
        QCOMPARE(tree->currentItem(), tree->topLevelItem(0));
        QCOMPARE(user.Text(kInstrument), QStringLiteral("EX5"));
    });
}

// The job gets the typed Device No only once "ID" reads it; the job's log line shows what it got.
void SonavistDlgTest::typedValueReachesJobOnlyThroughId() {
    WindowUser& user = *m_User;
    // Saved directly with a SysEx Delay of 5, which the job's log line should show as Delay=5.
    Settings settings = WindowUser::Playing("");
    settings.m_SysexDelay = 5;
    Settings::Save(settings);
    user.Run([&] {
        QVERIFY(user.WaitIdle());
        // The start-up job uses the saved Device No 1.
        QVERIFY(ReadLog().contains("Device number=1, Delay=5, Timeout=2000, Retries=3"));
        QVERIFY(ReadLog().startsWith("Sonavist 1.0.2 started at "));
        QVERIFY(user.Type(kDeviceNo, "99"));
        QVERIFY(user.OpenAndClosePortList(kMidiOut));
        QVERIFY(user.Click(kId));
        QVERIFY(user.WaitIdle());
        // Only after the port list is closed and "ID" is clicked does the job see the typed 99.
        QVERIFY(ReadLog().contains("Device number=99, Delay=5, Timeout=2000, Retries=3"));
        QVERIFY(user.Press(Qt::Key_Escape));
    });
}

// "ID" offered again while the start-up identification runs only beeps: the typed number stays
// unread and the first job goes on.
void SonavistDlgTest::secondLaunchRefused() {
    WindowUser& user = *m_User;
    user.SaveSettings(user.Volume());
    user.Run([&] {
        QVERIFY(user.OpenAndClosePortList(kMidiIn));
        QVERIFY(user.Type(kDeviceNo, "7"));
        // Clicked while the start-up job still runs, so nothing new is launched and the field
        // still shows "Identifying...".
        QVERIFY(user.Click(kId));
        QCOMPARE(user.Text(kInstrument), QStringLiteral("Identifying..."));
        QVERIFY(user.WaitIdle());
        QCOMPARE(user.Text(kInstrument), QStringLiteral("EX5"));
        QVERIFY(user.Press(Qt::Key_Escape));
    });
    // Unread by the job, the typed number is still what closing saves.
    QCOMPARE(user.StoredSetting("deviceno"), Dword(7));
}

void SonavistDlgTest::portListErrorShownAndWindowOpens() {
    // VanishingInput lists one input and then none, so the port list fails to fill.
    m_User.reset();
    m_User = std::make_unique<WindowUser>(std::make_shared<VanishingInput>());
    WindowUser& user = *m_User;
    // Created before Run so it collects message boxes raised while the window starts.
    MessageBoxAnswer answer;
    user.Run([&] {
        QVERIFY(user.WaitIdle());
        // The failed list stays empty, yet the window opens and closes normally.
        QCOMPARE(user.Control<QComboBox>(kMidiIn)->count(), 0);
        QVERIFY(user.Press(Qt::Key_Escape));
    });
    QCOMPARE(answer.m_Texts.size(), 1);
    QVERIFY2(answer.m_Texts[0].startsWith("MidiInWin.cpp:"), qPrintable(answer.m_Texts[0]));
    // The one message is a warning naming the input source file.
    QCOMPARE(answer.m_Icons[0], QMessageBox::Warning);
}

// Bank files in any case, sorted; anything that is not a folder lists nothing.
void SonavistDlgTest::fileListShowsSortedBankFiles() {
    WindowUser& user = *m_User;
    MakeBanks();
    user.Run([&] {
        QVERIFY(user.WaitIdle());
        QVERIFY(user.OpenFolder({"Volume", "Banks"}));
        QCOMPARE(user.Rows(kFiles), QStringList({"A.S1V", "a2.s1v", "b.s1v", "Sub.s1v"}));
        QCOMPARE(user.Text(kPathLine), QString::fromUtf8(Banks()));
        // Network is not a folder, so the file list is emptied.
        QVERIFY(user.OpenFolder({"Network"}));
        QVERIFY(user.Rows(kFiles).isEmpty());
        QVERIFY(user.Press(Qt::Key_Escape));
    });
    // The path ends empty because the last choice was no folder.
    QCOMPARE(user.StoredSetting("Path"), QByteArray("\"\""));
}

// Far more jobs than the field has room for "Done"s, each signalled from a worker as a job does.
void SonavistDlgTest::signalEditSignalsPastItsLength() {
    CSignalEdit edit;
    constexpr int kInserts = 10000;
    int handled = 0;
    // Counts each textChanged; every one of the 10000 inserts must arrive, not just the latest
    // text.
    connect(&edit, &QLineEdit::textChanged, &edit, [&handled] { ++handled; });
    QEventLoop loop;
    std::thread worker([&] {
        for (int i = 0; i < kInserts; ++i) {
            edit.InsertText("Done");
        }
        // Queued from the worker only after its last InsertText returns.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    // Joined after the loop has ended, so the worker has finished before anything is counted.
    worker.join();
    QCOMPARE(handled, kInserts);
    // The field keeps one "Done", not 10000 of them, even though every insert signalled.
    QCOMPARE(edit.text(), QStringLiteral("Done"));
}

void SonavistDlgTest::auditionButtonsTellPressAndRelease() {
    ButtonEventLog window;
    auto* box = new QWidget(&window);
    auto* button = new CPushButton(QStringLiteral("Note..."), box);
    // The control id is what each event must carry back to the window.
    button->setProperty("controlId", 7);
    window.show();
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 6));
    // Released at (300, 2), outside the button; it still reports the release with that position.
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(300, 2));
    // A right click and the space key give no events: only the left button's press and release are
    // expected.
    QTest::mouseClick(button, Qt::RightButton);
    QTest::keyClick(button, Qt::Key_Space);
    // Delivers any events still posted before the log is checked.
    QCoreApplication::processEvents();
    QCOMPARE(window.m_Events, (QList<QPair<QEvent::Type, int>>{{CPushButton::kPressEvent, 7},
                                                               {CPushButton::kReleaseEvent, 7}}));
    QCOMPARE(window.m_LastPosition, QPoint(300, 2));
}

void SonavistDlgTest::aboutBoxTexts() {
    CAboutDlg about;
    QCOMPARE(about.windowTitle(), QStringLiteral("About Sonavist"));
    QStringList texts;
    for (const QLabel* label : about.findChildren<QLabel*>()) {
        texts << label->text();
    }
    QVERIFY(texts.contains("Sonavist Version 1.0.2"));
    QVERIFY(texts.contains("Grateful thanks and acknowledgements go to:"));
    // Each of the ids 1029 to 1033 must be on some label with non-empty text.
    for (int id = 1029; id <= 1033; ++id) {
        const auto labels = about.findChildren<QLabel*>();
        QVERIFY(std::any_of(labels.begin(), labels.end(), [id](const QLabel* label) {
            return label->property("controlId").toInt() == id && !label->text().isEmpty();
        }));
    }
    about.show();
    // Waits until the box is exposed so that the grab shows it drawn.
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    SaveScreenshot(about, "about.png");
}

// As a user sees it: the machine's own volumes, opened at the demo banks.
void SonavistDlgTest::screenshotAfterStartUp() {
    WindowUser& user = *m_User;
    // Saves delays of 25 and 500 so the screenshot shows typical values next to the volume's
    // folders.
    Settings settings = WindowUser::Playing(user.Volume());
    settings.m_SysexDelay = 25;
    settings.m_MidiDelay = 500;
    Settings::Save(settings);
    user.Run([&] {
        QVERIFY(user.WaitIdle());
        // The grab is taken only after the identification has finished and the window has been
        // exposed.
        QVERIFY(QTest::qWaitForWindowExposed(user.Dialog()));
        SaveScreenshot(*user.Dialog(), "dialog.png");
        QVERIFY(user.Press(Qt::Key_Escape));
    });
}

QTEST_MAIN(SonavistDlgTest)
#include "SonavistDlgTest.moc"
