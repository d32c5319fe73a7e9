/*
 * Drives the voice list of the running window through WindowUser and checks what it shows and
 * sends against BankRows, which reads the same bank files with the same options. Each test runs
 * its steps inside WindowUser::Run after WaitIdle, since the window's controls only settle once
 * its start-up job has ended. Before each test, init writes further banks beside the demo banks on
 * the volume: an altered copy, a cut-short copy and a file of received dumps. It also saves
 * settings that open the window at that volume. Send is the shared way to double-click a row and
 * wait until the instrument holds that voice.
 */
#include <sys/stat.h>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QScopeGuard>
#include <QTest>
#include <algorithm>

#include "ui/BankRows.h"
#include "ui/ControlIds.h"
#include "ui/MessageBoxAnswer.h"
#include "ui/WindowUser.h"
#include "voice/VoiceBank.h"

namespace {

// Follows the focus chain from the widget, skipping widgets whose focus policy lacks the Tab bit,
// so it returns the control that Tab would reach next; the chain must hold at least one such
// widget.
QWidget* NextTabStop(QWidget* widget) {
    do {
        widget = widget->nextInFocusChain();
    } while (!(widget->focusPolicy() & Qt::TabFocus));
    return widget;
}

}  // namespace

class VoiceListTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup() { m_User.reset(); }
    void choosingBankListsRows_data();
    void choosingBankListsRows();
    void catOrderKeepsCurrentVoiceAndPlace();
    void showInitsFollowsCatOrder();
    void badBankEmptiesRows_data();
    void badBankEmptiesRows();
    void doubleClickSendsDump_data();
    void doubleClickSendsDump();
    void dumpFileListedAndSent();
    void voiceRefused_data();
    void voiceRefused();
    void auditionOnlyAfterSend();
    void unwritableFolderKeepsWindowUsable();
    void screenshotInCatOrder();

private:
    QString Path(const QString& name) const { return m_User->VolumePath(name); }
    // The rows shown for the bank file with the options.
    QStringList Shown(const QString& file, const QStringList& options) const {
        // BankRows computes the expected rows independently of the window, so the two agree only
        // if the list applies the options in the same way.
        return BankRows::Shown(Path(file), options);
    }
    // Double-clicks the row, waits for the instrument to hold it and for the window to be idle.
    void Send(const QString& row);

    // Recreated for every test in init and dropped in cleanup, so no window, file or instrument
    // state carries over between tests.
    std::unique_ptr<WindowUser> m_User;
};

// Besides the demo banks: one whose names use every kind of byte and whose voice I1-031 has no
// element in use, and a short file. The window starts at the volume.
void VoiceListTest::init() {
    m_User = std::make_unique<WindowUser>();
    // Removed so that a job log left by an earlier test cannot affect this one;
    // unwritableFolderKeepsWindowUsable puts a folder at this path.
    QFile::remove("Sonavist.log");
    QFile demo(Path("Demo1.s1v"));
    QVERIFY(demo.open(QIODevice::ReadOnly));
    QByteArray bank = demo.readAll();
    const QByteArray accented("\xC9t\xE9 \x80\xFF\x01\x7F", 8);
    // The replacement has the same length as the bytes it overwrites, so Latin.s1v stays exactly
    // as long as Demo1.s1v and only the name bytes differ.
    bank.replace(int(VoiceBank::kCommonOffset + 236), accented.size(), accented);
    // Every directory entry is two bytes long, starting at kDirectoryOffset; each entry whose
    // first byte is 30 has its second byte set to the value the comment marks as free.
    for (int entry = 0; entry < VoiceBank::kElementBlockCount; ++entry) {
        const qsizetype at = qsizetype(VoiceBank::kDirectoryOffset) + 2 * entry;
        if (bank[at] == 30) {
            bank[at + 1] = char(0x80);  // free
        }
    }
    QFile latin(Path("Latin.s1v"));
    QVERIFY(latin.open(QIODevice::WriteOnly) && latin.write(bank) == bank.size());
    QFile shortFile(Path("Short.s1v"));
    // Only the first 1000 bytes are written, so the file opens but reading a whole bank from it
    // fails; badBankEmptiesRows expects the "Cannot read voice file" message for it.
    QVERIFY(shortFile.open(QIODevice::WriteOnly) && shortFile.write(bank.left(1000)) == 1000);
    // What a receive of two voices keeps: the instrument's device number, another message.
    QByteArray received("\xF0\x7E\x7F\x06\x01\xF7", 6);
    for (const QByteArray& row :
         {QByteArray("Pf\tI1-001\tVelvet Grand"), QByteArray("Ba\tI1-003\tDeep Finger")}) {
        QByteArray dump = BankRows::DumpOf(Path("Demo1.s1v"), row);
        // The third byte of each copied dump is overwritten, so the dumps in the file carry a
        // device number that the sent dump must not depend on.
        dump[2] = 0x05;
        received += dump;
    }
    QFile dumps(Path("Received.syx"));
    QVERIFY(dumps.open(QIODevice::WriteOnly) && dumps.write(received) == received.size());
    // The volume becomes the saved folder, so the window starts with these banks already in its
    // file list.
    m_User->SaveSettings(m_User->Volume());
}

void VoiceListTest::Send(const QString& row) {
    WindowUser& user = *m_User;
    // Clears what the fake instrument holds, so WaitForVoice cannot be satisfied by a voice sent
    // earlier in the same test.
    user.Instrument().Reset();
    QVERIFY(user.DoubleClickRow(kVoices, row));
    QVERIFY(user.WaitIdle());
    // The third tab-separated field is the voice name; for "Pf\tI1-001\tVelvet Grand" it is
    // "Velvet Grand".
    QVERIFY(user.WaitForVoice(row.section('\t', 2)));
}

void VoiceListTest::choosingBankListsRows_data() {
    QTest::addColumn<QString>("bank");
    QTest::addColumn<bool>("catOrder");
    QTest::addColumn<bool>("showInits");
    QTest::newRow("bank order") << "Demo1.s1v" << false << false;
    QTest::newRow("bank order with inits") << "Demo1.s1v" << false << true;
    QTest::newRow("cat order") << "Demo1.s1v" << true << false;
    QTest::newRow("cat order with inits") << "Demo2.s1v" << true << true;
    QTest::newRow("every byte of a name") << "Latin.s1v" << false << false;
    QTest::newRow("every byte in cat order") << "Latin.s1v" << true << false;
    // The dump file has to be listed in cat order with inits shown to match BankRows with both
    // options, as the bank files are.
    QTest::newRow("file of dumps in cat order") << "Received.syx" << true << true;
}

// Options set while another bank is listed, then the bank chosen.
void VoiceListTest::choosingBankListsRows() {
    QFETCH(QString, bank);
    QFETCH(bool, catOrder);
    QFETCH(bool, showInits);
    WindowUser& user = *m_User;
    user.Run([&] {
        QVERIFY(user.WaitIdle());
        // Cat Order is offered only once some bank is listed; right after start-up nothing is
        // chosen yet.
        QVERIFY(!user.Enabled(kCatOrder));
        // A different bank is listed first, so the options are set while other rows are shown and
        // must still apply when the wanted bank is chosen.
        QVERIFY(user.ChooseBank(bank == "Demo2.s1v" ? "Demo1.s1v" : "Demo2.s1v"));
        QVERIFY(user.Enabled(kCatOrder) && user.Enabled(kShowInits));
        if (showInits) {
            QVERIFY(user.Click(kShowInits));
        }
        if (catOrder) {
            QVERIFY(user.Click(kCatOrder));
        }
        QVERIFY(user.ChooseBank(bank));
        // The options are added in the same order whatever the flags, so each row of the data
        // table maps to one BankRows call.
        QStringList options;
        if (catOrder) {
            options << "--cat-order";
        }
        if (showInits) {
            options << "--show-inits";
        }
        QCOMPARE(user.Rows(kVoices), Shown(bank, options));
        // Choosing a bank sends nothing, so the audition buttons stay off.
        QVERIFY(!user.Enabled(kNote) && !user.Enabled(kTrill));
    });
}

// Sorting makes a new list in the old one's place, tab order and id, keeping the current voice.
void VoiceListTest::catOrderKeepsCurrentVoiceAndPlace() {
    WindowUser& user = *m_User;
    const QString chosen("Ba\tI2-002\tSynth Bass");
    user.Run([&] {
        QVERIFY(user.WaitIdle());
        QVERIFY(user.ChooseBank("Demo1.s1v"));
        QVERIFY(user.ClickRow(kVoices, chosen));
        // The pointer is taken before the click because sorting replaces the widget; the old
        // pointer is used only for comparison afterwards.
        auto* old = user.Control<QListWidget>(kVoices);
        const QRect place = old->geometry();

        QVERIFY(user.Click(kCatOrder));
        auto* list = user.Control<QListWidget>(kVoices);
        // A new widget is built for the sorted list, so the test must fetch it again by id instead
        // of keeping the old pointer.
        QVERIFY(list != old);
        QCOMPARE(list->geometry(), place);
        QVERIFY(list->isVisible());
        // The new list must sit between the file list and Cat Order in the Tab order, just as the
        // list it replaced did.
        QCOMPARE(NextTabStop(user.Control(kFiles)), list);
        QCOMPARE(NextTabStop(list), user.Control(kCatOrder));
        QCOMPARE(user.Rows(kVoices), Shown("Demo1.s1v", {"--cat-order"}));
        QCOMPARE(list->currentItem()->text(), chosen);
        QCOMPARE(list->selectedItems().size(), 1);

        QVERIFY(user.Click(kCatOrder));
        list = user.Control<QListWidget>(kVoices);
        QCOMPARE(user.Rows(kVoices), Shown("Demo1.s1v", {}));
        // Going back to bank order keeps no current row, so the voice chosen in cat order is no
        // longer selected.
        QCOMPARE(list->currentRow(), -1);
        QVERIFY(list->selectedItems().isEmpty());
        // The list sent from is the one shown.
        Send(chosen);
    });
}

void VoiceListTest::showInitsFollowsCatOrder() {
    WindowUser& user = *m_User;
    user.Run([&] {
        QVERIFY(user.WaitIdle());
        QVERIFY(user.ChooseBank("Demo1.s1v"));
        // Selects the fourth listed row, so the test can check that rebuilding the rows clears the
        // selection.
        QVERIFY(user.ClickRow(kVoices, user.Rows(kVoices).value(3)));

        // Cat Order clear: the rows follow at once, none selected.
        QVERIFY(user.Click(kShowInits));
        QCOMPARE(user.Rows(kVoices), Shown("Demo1.s1v", {"--show-inits"}));
        QCOMPARE(user.Control<QListWidget>(kVoices)->currentRow(), -1);
        QVERIFY(user.Click(kShowInits));
        QCOMPARE(user.Rows(kVoices), Shown("Demo1.s1v", {}));

        // Cat Order checked: only re-sorted until the rows are next built.
        QVERIFY(user.Click(kCatOrder));
        QVERIFY(user.Click(kShowInits));
        // While Cat Order is ticked, Show Inits changes nothing at once; the rows only re-sort the
        // ones already built.
        QCOMPARE(user.Rows(kVoices), Shown("Demo1.s1v", {"--cat-order"}));
        QVERIFY(user.ChooseBank("Demo2.s1v"));
        // Choosing another bank and then this one again rebuilds the rows, and only then is Show
        // Inits applied.
        QVERIFY(user.ChooseBank("Demo1.s1v"));
        QCOMPARE(user.Rows(kVoices), Shown("Demo1.s1v", {"--cat-order", "--show-inits"}));
        QVERIFY(user.Click(kCatOrder));
        QCOMPARE(user.Rows(kVoices), Shown("Demo1.s1v", {"--show-inits"}));
    });
}

void VoiceListTest::badBankEmptiesRows_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    QTest::newRow("gone since listed") << "Gone.s1v"
                                       << "SonavistDlg.cpp:1118 Cannot open input file #1";
    QTest::newRow("short") << "Short.s1v"
                           << "SonavistDlg.cpp:1124 Cannot read voice file #1";
    QTest::newRow("folder") << "Folder.s1v"
                            << "SonavistDlg.cpp:1124 Cannot read voice file #1";
    QTest::newRow("pipe since listed") << "Pipe.s1v"
                                       << "SonavistDlg.cpp:1118 Cannot open input file #1";
}

// Unreadable even for root: a folder, and files gone or turned into a pipe since listed. The
// rows go; Cat Order stays offered; the next good bank lists again.
void VoiceListTest::badBankEmptiesRows() {
    QFETCH(QString, file);
    QFETCH(QString, message);
    WindowUser& user = *m_User;
    // A folder named like a bank appears in the file list but cannot be read as a bank file.
    QVERIFY(QDir().mkpath(Path("Folder.s1v")));
    for (const char* name : {"Gone.s1v", "Pipe.s1v"}) {
        // Both files are created empty before Run, so they are in the file list when the window
        // starts.
        QFile(Path(name)).open(QIODevice::WriteOnly);
    }
    user.Run([&] {
        QVERIFY(user.WaitIdle());
        // Removed only after the window has listed them, so the list still shows names that no
        // longer match a readable file.
        QVERIFY(QFile::remove(Path("Gone.s1v")) && QFile::remove(Path("Pipe.s1v")));
        // The second name is recreated as a FIFO with mode 0600.
        QCOMPARE(mkfifo(QFile::encodeName(Path("Pipe.s1v")).constData(), 0600), 0);
        // Another bank is listed first, so the test can see its rows cleared by the failed load.
        QVERIFY(user.ChooseBank("Demo2.s1v"));
        // Set up before the choice, so the warning box that the load raises is recorded.
        MessageBoxAnswer answer;
        QVERIFY(user.ChooseBank(file));
        // Polls until the message box text shows up or WindowUser::kPatience runs out.
        QTRY_COMPARE_WITH_TIMEOUT(answer.m_Texts, QStringList{message}, WindowUser::kPatience);
        QCOMPARE(answer.m_Icons.first(), QMessageBox::Warning);
        QCOMPARE(user.Rows(kVoices), QStringList());
        QVERIFY(user.Enabled(kCatOrder));
        QVERIFY(!user.Enabled(kNote));
        // A good bank chosen after the error fills the list again, so the failure leaves no state
        // that blocks later loads.
        QVERIFY(user.ChooseBank("Demo1.s1v"));
        QCOMPARE(user.Rows(kVoices), Shown("Demo1.s1v", {}));
    });
}

void VoiceListTest::doubleClickSendsDump_data() {
    QTest::addColumn<QString>("bank");
    QTest::addColumn<bool>("catOrder");
    QTest::addColumn<QByteArray>("row");
    QTest::newRow("four elements")
        << "Demo1.s1v" << false << QByteArray("Pf\tI1-001\tVelvet Grand");
    QTest::newRow("one element") << "Demo1.s1v" << false << QByteArray("Ba\tI1-003\tDeep Finger");
    // A row whose two-letter code is "xx", shown here in cat order, must still send the same dump
    // as in bank order.
    QTest::newRow("unknown code") << "Demo1.s1v" << true << QByteArray("xx\tI1-024\tOdd Category");
    QTest::newRow("second bank, gaps")
        << "Demo2.s1v" << true << QByteArray("Pd\tI2-012\tPolar Night");
    QTest::newRow("every byte") << "Latin.s1v" << false
                                << QByteArray("St\tI1-002\t\xC9t\xE9 \x80\xFF\x01\x7Fings");
}

void VoiceListTest::doubleClickSendsDump() {
    QFETCH(QString, bank);
    QFETCH(bool, catOrder);
    QFETCH(QByteArray, row);
    WindowUser& user = *m_User;
    user.Run([&] {
        QVERIFY(user.WaitIdle());
        QVERIFY(user.ChooseBank(bank));
        if (catOrder) {
            QVERIFY(user.Click(kCatOrder));
        }
        Send(QString::fromLatin1(row));
        // The fake instrument checks the checksum of what it received; the bytes must also equal
        // the dump that BankRows builds from the file for that row.
        const auto voice = user.Instrument().LastVoice();
        QVERIFY(voice && voice->checksumOk);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(voice->dump.data()),
                            qsizetype(voice->dump.size())),
                 BankRows::DumpOf(Path(bank), row));
    });
}

// A file of voice dumps is listed beside the banks; its voices are listed in M- slots and sent as
// every voice is, whatever device number the dump had.
void VoiceListTest::dumpFileListedAndSent() {
    WindowUser& user = *m_User;
    user.Run([&] {
        QVERIFY(user.WaitIdle());
        // Received.syx is listed among the banks, so the file list accepts a dump file as well as
        // .s1v files.
        QVERIFY(user.Rows(kFiles).contains("Received.syx"));
        QVERIFY(user.ChooseBank("Received.syx"));
        // The two dumps written in init come back in file order and take the slots M-001 and
        // M-002.
        QCOMPARE(user.Rows(kVoices),
                 QStringList({"Pf\tM-001\tVelvet Grand", "Ba\tM-002\tDeep Finger"}));
        Send("Ba\tM-002\tDeep Finger");
        const auto voice = user.Instrument().LastVoice();
        QVERIFY(voice && voice->checksumOk);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(voice->dump.data()),
                            qsizetype(voice->dump.size())),
                 BankRows::DumpOf(Path("Demo1.s1v"), "Ba\tI1-003\tDeep Finger"));
    });
}

void VoiceListTest::voiceRefused_data() {
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<QString>("message");
    QTest::newRow("drums") << QByteArray("Dr\tI2-064\tJazz Kit") << "Sorry, no drums yet.";
    // The Latin bank's I1-031 had its elements freed in init, so building its dump fails.
    QTest::newRow("no element in use")
        << QByteArray("xx\tI1-031\tInit Voice") << "SonavistDlg.cpp:1252 Problem assembling patch.";
}

// Nothing is sent and no job starts; the window goes on as before.
void VoiceListTest::voiceRefused() {
    QFETCH(QByteArray, row);
    QFETCH(QString, message);
    WindowUser& user = *m_User;
    user.Run([&] {
        QVERIFY(user.WaitIdle());
        QVERIFY(user.ChooseBank("Latin.s1v"));
        // Shows the init voices, so the row of the emptied voice I1-031 is in the list.
        QVERIFY(user.Click(kShowInits));
        const QStringList rows = user.Rows(kVoices);
        // Count of messages the instrument has received so far; it must be unchanged once the
        // refusal is over.
        const size_t received = user.Received();
        MessageBoxAnswer answer;
        QVERIFY(user.DoubleClickRow(kVoices, QString::fromLatin1(row)));
        QTRY_COMPARE_WITH_TIMEOUT(answer.m_Texts, QStringList{message}, WindowUser::kPatience);
        QCOMPARE(answer.m_Icons, QList<QMessageBox::Icon>{QMessageBox::Warning});
        QVERIFY(user.Enabled(kQuit));
        QCOMPARE(user.Rows(kVoices), rows);
        // Gives any message sent late time to arrive before the count is compared.
        QTest::qWait(50);
        QCOMPARE(user.Received(), received);
    });
}

// The buttons follow a completed send, and go with the next file or send.
void VoiceListTest::auditionOnlyAfterSend() {
    WindowUser& user = *m_User;
    const auto enabled = [&user](bool on) {
        // All four audition buttons, which must be on or off together.
        const int buttons[] = {kNote, kMajor, kMinor, kTrill};
        return std::all_of(std::begin(buttons), std::end(buttons),
                           [&user, on](int id) { return user.Enabled(id) == on; });
    };
    user.Run([&] {
        QVERIFY(user.WaitIdle());
        QVERIFY(enabled(false));
        QVERIFY(user.ChooseBank("Demo1.s1v"));
        QVERIFY(enabled(false));
        QVERIFY(user.DoubleClickRow(kVoices, "Pf\tI1-001\tVelvet Grand"));
        QVERIFY(enabled(false));
        // Quit is off while the send job runs.
        QVERIFY(!user.Enabled(kQuit));
        QVERIFY(user.WaitIdle());
        QVERIFY(enabled(true));
        QVERIFY(user.WaitForVoice("Velvet Grand"));

        QVERIFY(user.DoubleClickRow(kVoices, "Ba\tI1-003\tDeep Finger"));
        QVERIFY(enabled(false));
        QVERIFY(user.WaitIdle());
        QVERIFY(enabled(true));
        // Choosing another bank turns the buttons off again, even after a completed send.
        QVERIFY(user.ChooseBank("Demo2.s1v"));
        QVERIFY(enabled(false));
    });
}

// The job log cannot be written where the program runs: a folder stands where it goes, which
// stops root too. The send fails without a word and the window comes back.
void VoiceListTest::unwritableFolderKeepsWindowUsable() {
    WindowUser& user = *m_User;
    user.Run([&] {
        QVERIFY(user.WaitIdle());
        QFile::remove("Sonavist.log");
        QVERIFY(QDir().mkdir("Sonavist.log"));
        // The guard removes the folder even if a failed QVERIFY leaves the lambda early, so later
        // tests can write the log.
        const auto removeFolder = qScopeGuard([] { QDir().rmdir("Sonavist.log"); });
        QVERIFY(user.ChooseBank("Demo1.s1v"));
        MessageBoxAnswer answer;
        QVERIFY(user.DoubleClickRow(kVoices, "Pf\tI1-001\tVelvet Grand"));
        QVERIFY(!user.Enabled(kQuit));
        QVERIFY(user.WaitIdle());
        // No message box was recorded, so the failed log write shows nothing.
        QCOMPARE(answer.m_Texts, QStringList());
        QVERIFY(user.Enabled(kVoices) && user.Enabled(kFiles));
        // A second send is accepted, so the failed job left the window able to launch more.
        QVERIFY(user.DoubleClickRow(kVoices, "Ba\tI1-003\tDeep Finger"));
        QVERIFY(user.WaitIdle());
    });
}

void VoiceListTest::screenshotInCatOrder() {
    WindowUser& user = *m_User;
    user.Run([&] {
        QVERIFY(user.WaitIdle());
        QVERIFY(user.ChooseBank("Demo1.s1v"));
        QVERIFY(user.Click(kCatOrder));
        // The screenshot shows the window after a send in cat order, with Brass Stab current.
        Send("Br\tI1-009\tBrass Stab");
        QWidget* window = user.Dialog();
        // A fixed size keeps the screenshot the same between runs; it is taken only once the
        // window is exposed.
        window->resize(1000, 640);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Where the picture is saved depends on SONAVIST_SCREENSHOTS.
        const QString folder = qEnvironmentVariable("SONAVIST_SCREENSHOTS");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(window->grab().save(folder + "/voices.png"));
    });
}

QTEST_MAIN(VoiceListTest)
#include "VoiceListTest.moc"
