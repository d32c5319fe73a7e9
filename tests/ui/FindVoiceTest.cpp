#include <sys/stat.h>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QTest>
#include <memory>

#include "Beeper.h"
#include "library/IndexFile.h"
#include "library/SqliteDatabase.h"
#include "library/SqliteTransaction.h"
#include "ui/BankRows.h"
#include "ui/ControlIds.h"
#include "ui/WindowUser.h"
#include "voice/BankImage.h"

namespace {

// Control ids of the main window.
// And of "Find Voice".

constexpr int kPatience = WindowUser::kPatience;
const QString kVelvetGrand = QStringLiteral("Demo1.s1v\tI1-001\tPf\tVelvet Grand");

QString Demo(const char* name) {
    return QStringLiteral(SONAVIST_DEMO_BANKS) + name;
}

// What the window should list from the banks (shown name, file) for a search: the voice list's
// rows of each, filtered and turned into bank, slot, code, name.
QStringList Found(const QList<QPair<QString, QString>>& banks, const QString& text,
                  const QString& code, bool inits) {
    QStringList found;
    for (const auto& [shown, file] : banks) {
        for (const QString& row :
             BankRows::Shown(file, inits ? QStringList{"--show-inits"} : QStringList{})) {
            const QStringList cells = row.split('\t');
            if (cells[2].contains(text, Qt::CaseInsensitive) &&
                (code.isEmpty() || cells[0] == code)) {
                found << QStringList{shown, cells[1], cells[0], cells[2]}.join('\t');
            }
        }
    }
    return found;
}

QStringList DemoFound(const QString& text, const QString& code = {}, bool inits = false) {
    return Found({{"Demo1.s1v", Demo("Demo1.s1v")}, {"Demo2.s1v", Demo("Demo2.s1v")}}, text, code,
                 inits);
}

bool WaitRows(const WindowUser& user, const QStringList& rows) {
    return QTest::qWaitFor([&] { return user.Rows(kResults) == rows; }, kPatience);
}

// Ctrl+F once the main window has the keys again.
bool OpenFind(WindowUser& user) {
    return QTest::qWaitFor([&] { return user.Dialog()->isActiveWindow(); }, kPatience) &&
           user.Press(Qt::Key_F, Qt::ControlModifier) && user.Visible(kFind);
}

QString Selected(const WindowUser& user, int listId) {
    const auto* list = user.Control<QListWidget>(listId);
    return list && list->selectedItems().size() == 1 ? list->selectedItems()[0]->text() : QString();
}

bool Checked(const WindowUser& user, int id) {
    const auto* check = user.Control<QCheckBox>(id);
    return check && check->isChecked();
}

}  // namespace

class FindVoiceTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void listFollowsTyping_data();
    void listFollowsTyping();
    void choosingShowsVoice_data();
    void choosingShowsVoice();
    void resultSent_data();
    void resultSent();
    void sendDuringJobBeeps();
    void pickedFolderSearched();
    void searchesChosenFolderPagedAsFindPrints();
    void noFolderChosenAsksForOne();
    void scanCancelledWhileWindowResponds();

private:
    std::unique_ptr<WindowUser> m_User;
};

void FindVoiceTest::init() {
    m_User = std::make_unique<WindowUser>();
    QFile::remove("Sonavist.log");
    m_User->SaveSettings(m_User->Volume());
}

void FindVoiceTest::cleanup() {
    m_User.reset();
}

void FindVoiceTest::listFollowsTyping_data() {
    QTest::addColumn<bool>("byMenu");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("category");  // the entry picked, empty for none
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("inits");
    QTest::newRow("Ctrl+F, letters in any case") << false << "gRAnd"
                                                 << ""
                                                 << "" << false;
    QTest::newRow("menu, a part of a word") << true << "ee"
                                            << ""
                                            << "" << false;
    QTest::newRow("a category") << false << ""
                                << "Pf  Piano"
                                << "Pf" << false;
    QTest::newRow("no category shown as xx") << false << ""
                                             << "xx  No Assign"
                                             << "xx" << false;
    QTest::newRow("inits") << false << "init"
                           << ""
                           << "" << true;
    QTest::newRow("nothing") << false << "grandest"
                             << ""
                             << "" << false;
}

// The window opens over the tree's volume, reads its banks and lists every voice; each key and
// choice narrows the list at once; Escape closes it and leaves the main window.
void FindVoiceTest::listFollowsTyping() {
    QFETCH(bool, byMenu);
    QFETCH(QString, text);
    QFETCH(QString, category);
    QFETCH(QString, code);
    QFETCH(bool, inits);
    WindowUser& user = *m_User;
    user.Run([&] {
        QVERIFY(user.WaitIdle());
        if (byMenu) {
            QVERIFY(user.PickFromMenu(kFiles, QStringLiteral("&Find...")));
        } else {
            QVERIFY(OpenFind(user));
        }
        QVERIFY(user.Visible(kFind));
        QCOMPARE(user.Text(kFolder), QString::fromUtf8(user.Volume()));
        QVERIFY(WaitRows(user, DemoFound("")));
        // The rows may show from a batch the scan stored before the scan has ended.
        QVERIFY(QTest::qWaitFor([&] { return !user.Visible(kProgress) && !user.Visible(kCancel); },
                                kPatience));
        if (inits) {
            QVERIFY(user.Click(kFindInits));
        }
        if (!category.isEmpty()) {
            QVERIFY(user.ChooseEntry(kCategory, category));
        }
        QVERIFY(user.Type(kText, text));
        const QStringList found = DemoFound(text, code, inits);
        QVERIFY(WaitRows(user, found));
        QCOMPARE(user.Text(kStatus), found.size() == 1
                                         ? QStringLiteral("1 voice found.")
                                         : QStringLiteral("%1 voices found.").arg(found.size()));
        QVERIFY(user.PressIn(kFind, Qt::Key_Escape));
        QVERIFY(!user.Visible(kFind) && user.WindowOpen());
    });
}

void FindVoiceTest::choosingShowsVoice_data() {
    QTest::addColumn<bool>("catOrder");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("voice");
    QTest::newRow("bank order") << false << "Demo2.s1v\tI2-016\tCp\tVibes"
                                << "Cp\tI2-016\tVibes";
    QTest::newRow("Cat Order") << true << "Demo2.s1v\tI2-016\tCp\tVibes"
                               << "Cp\tI2-016\tVibes";
    QTest::newRow("an init, Show Inits off") << false << "Demo1.s1v\tI1-025\txx\tInit Voice"
                                             << "xx\tI1-025\tInit Voice";
    QTest::newRow("an init, Cat Order") << true << "Demo1.s1v\tI1-025\txx\tInit Voice"
                                        << "xx\tI1-025\tInit Voice";
    QTest::newRow("names of any bytes")
        << false << QStringLiteral("dir\u00e9/caf\u00e9.s1v\tI1-065\tBa\tFretless")
        << "Ba\tI1-065\tFretless";
}

// Clicking a result opens its folder and bank in the main window and selects the voice there,
// whatever order the list is in; an init left out of the list brings the inits in.
void FindVoiceTest::choosingShowsVoice() {
    QFETCH(bool, catOrder);
    QFETCH(QString, result);
    QFETCH(QString, voice);
    WindowUser& user = *m_User;
    const QByteArray folder = user.Volume() + "dir\xe9";
    QCOMPARE(::mkdir(folder.constData(), 0700), 0);
    QVERIFY(QFile::copy(Demo("Demo2.s1v"), user.VolumePath("x")));
    QCOMPARE(::rename(QFile::encodeName(user.VolumePath("x")).constData(),
                      (folder + "/caf\xe9.s1v").constData()),
             0);
    const bool init = voice.endsWith(QStringLiteral("Init Voice"));
    const bool sub = result.startsWith(QStringLiteral("dir"));
    const QString bank = sub ? Demo("Demo2.s1v") : Demo(qPrintable(result.section('\t', 0, 0)));
    user.Run([&] {
        QVERIFY(user.WaitIdle());
        if (catOrder) {
            QVERIFY(user.ChooseBank("Demo1.s1v"));
            QVERIFY(user.Click(kCatOrder));
        }
        QVERIFY(OpenFind(user));
        if (init) {
            QVERIFY(user.Click(kFindInits));
        }
        QVERIFY(user.Type(kText, result.section('\t', 3)));
        QVERIFY(QTest::qWaitFor([&] { return user.Rows(kResults).contains(result); }, kPatience));
        QVERIFY(user.ClickRow(kResults, result));
        QCOMPARE(user.Text(kPathLine),
                 sub ? QString::fromLatin1(folder + '/') : QString::fromUtf8(user.Volume()));
        QCOMPARE(Selected(user, kFiles),
                 sub ? QStringLiteral("caf\u00e9.s1v") : result.section('\t', 0, 0));
        QCOMPARE(Checked(user, kShowInits), init);
        QStringList options;
        options << (catOrder ? "--cat-order" : "") << (init ? "--show-inits" : "");
        QCOMPARE(user.Rows(kVoices), BankRows::Shown(bank, options));
        QCOMPARE(Selected(user, kVoices), voice);
    });
}

void FindVoiceTest::resultSent_data() {
    QTest::addColumn<bool>("byReturn");
    QTest::newRow("double-click") << false;
    QTest::newRow("Return") << true;
}

// A double-click, or Return, on a result sends the voice as the voice list does.
void FindVoiceTest::resultSent() {
    QFETCH(bool, byReturn);
    WindowUser& user = *m_User;
    user.Run([&] {
        QVERIFY(user.WaitIdle());
        QVERIFY(OpenFind(user));
        QVERIFY(user.Type(kText, "velvet"));
        QVERIFY(WaitRows(user, {kVelvetGrand}));
        if (byReturn) {
            QVERIFY(user.ClickRow(kResults, kVelvetGrand));
            QVERIFY(user.PressIn(kFind, Qt::Key_Return));
        } else {
            QVERIFY(user.DoubleClickRow(kResults, kVelvetGrand));
        }
        QVERIFY(!user.Enabled(kQuit));
        QVERIFY(user.WaitIdle());
        QVERIFY(user.WaitForVoice("Velvet Grand"));
        const auto sent = user.Instrument().LastVoice();
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(sent->dump.data()),
                            qsizetype(sent->dump.size())),
                 BankRows::DumpOf(Demo("Demo1.s1v"), "Pf\tI1-001\tVelvet Grand"));
    });
}

// While a send runs, a double-click on another result beeps and sends nothing.
void FindVoiceTest::sendDuringJobBeeps() {
    WindowUser& user = *m_User;
    const QString deepFinger = QStringLiteral("Demo1.s1v\tI1-003\tBa\tDeep Finger");
    user.Run([&] {
        QVERIFY(user.WaitIdle());
        QVERIFY(OpenFind(user));
        QVERIFY(user.Type(kText, "e"));
        QVERIFY(
            QTest::qWaitFor([&] { return user.Rows(kResults).contains(deepFinger); }, kPatience));
        QVERIFY(user.DoubleClickRow(kResults, kVelvetGrand));
        const int beeps = Beeper::Count();
        // The job cannot end before this thread handles its completion.
        QVERIFY(user.DoubleClickRow(kResults, deepFinger));
        QCOMPARE(Beeper::Count(), beeps + 1);
        QVERIFY(user.WaitIdle());
        QVERIFY(user.WaitForVoice("Velvet Grand"));
    });
}

// "Folder..." searches another folder, telling which banks there could not be read; a result
// there opens that folder.
void FindVoiceTest::pickedFolderSearched() {
    WindowUser& user = *m_User;
    QVERIFY(QDir().mkpath(user.VolumePath("sub")));
    QVERIFY(QFile::copy(Demo("Demo2.s1v"), user.VolumePath("sub/Other.s1v")));
    QFile shortBank(user.VolumePath("sub/Short.s1v"));
    QVERIFY(shortBank.open(QIODevice::WriteOnly) && shortBank.write("short") == 5);
    shortBank.close();
    user.Run([&] {
        QVERIFY(user.WaitIdle());
        QVERIFY(OpenFind(user));
        QVERIFY(user.ChooseFolder(kPickFolder, QStringLiteral("sub")));
        QCOMPARE(user.Text(kFolder), user.VolumePath("sub"));
        const QStringList found = Found({{"Other.s1v", Demo("Demo2.s1v")}}, "", "", false);
        QVERIFY(WaitRows(user, found));
        const QString status =
            QStringLiteral("%1 voices found. 1 bank could not be read.").arg(found.size());
        QVERIFY(QTest::qWaitFor([&] { return user.Text(kStatus) == status; }, kPatience));
        QVERIFY(user.Control(kStatus)->toolTip().startsWith(user.VolumePath("sub/Short.s1v: ")));
        QVERIFY(user.ClickRow(kResults, found[0]));
        QCOMPARE(user.Text(kPathLine), user.VolumePath("sub/"));
        QCOMPARE(Selected(user, kFiles), QStringLiteral("Other.s1v"));
    });
}

// The tree's folder is searched by default and its volume offered beside it. Many pages of rows,
// read to the last one after the list is scrolled to its end, are the rows the command line
// prints, in its order.
void FindVoiceTest::searchesChosenFolderPagedAsFindPrints() {
    WindowUser& user = *m_User;
    const QList<QPair<QString, const char*>> copies = {{"a/Demo1.s1v", "Demo1.s1v"},
                                                       {"a/Demo2.s1v", "Demo2.s1v"},
                                                       {"a/sub/Demo1.s1v", "Demo1.s1v"},
                                                       {"a b/Demo1.s1v", "Demo1.s1v"},
                                                       {"a0/Demo2.s1v", "Demo2.s1v"}};
    for (const auto& [path, demo] : copies) {
        QVERIFY(QDir().mkpath(QFileInfo(user.VolumePath(path)).path()));
        QVERIFY(QFile::copy(Demo(demo), user.VolumePath(path)));
    }
    // As find prints them: by path (bytes), then slot; a bank shown below the folder searched.
    const QStringList inA = Found({{"Demo1.s1v", Demo("Demo1.s1v")},
                                   {"Demo2.s1v", Demo("Demo2.s1v")},
                                   {"sub/Demo1.s1v", Demo("Demo1.s1v")}},
                                  "", "", true);
    // The volume holds the demo banks too, and capitals sort first.
    QList<QPair<QString, QString>> everyBank = {{"Demo1.s1v", Demo("Demo1.s1v")},
                                                {"Demo2.s1v", Demo("Demo2.s1v")}};
    for (const auto& [path, demo] : {copies[3], copies[0], copies[1], copies[2], copies[4]}) {
        everyBank.append({path, Demo(demo)});
    }
    const QStringList inVolume = Found(everyBank, "grand", "", false);
    user.SaveSettings(QFile::encodeName(user.VolumePath("a")));
    user.Run([&] {
        QVERIFY(user.WaitIdle());
        QVERIFY(OpenFind(user));
        QCOMPARE(user.Text(kFolder), user.VolumePath("a/"));
        QVERIFY(user.Click(kFindInits));
        QVERIFY(
            QTest::qWaitFor([&] { return user.Rows(kResults).size() == inA.size(); }, kPatience));
        QVERIFY(user.PressIn(kResults, Qt::Key_End));
        QCOMPARE(user.Rows(kResults), inA);
        QVERIFY(user.Click(kFindInits));
        QVERIFY(user.Type(kText, "grand"));
        QVERIFY(user.ChooseEntry(kFolder, QString::fromUtf8(user.Volume())));
        QVERIFY(WaitRows(user, inVolume));
    });
}

// With no folder chosen in the tree the window has nowhere to search until one is picked.
void FindVoiceTest::noFolderChosenAsksForOne() {
    WindowUser& user = *m_User;
    user.SaveSettings("");
    user.Run([&] {
        QVERIFY(user.WaitIdle());
        QVERIFY(OpenFind(user));
        QCOMPARE(user.Text(kFolder), QString());
        QCOMPARE(user.Text(kStatus), QStringLiteral("Choose a folder to search in."));
        QVERIFY(user.Type(kText, "grand"));
        QCOMPARE(user.Rows(kResults), QStringList());
        QVERIFY(!user.Visible(kProgress));
    });
}

// Another program holds the index while the window reads a large collection: the window goes on
// listing what the index holds, and cancelling ends the scan once the program lets go. The next
// opening reads the collection.
void FindVoiceTest::scanCancelledWhileWindowResponds() {
    WindowUser& user = *m_User;
    constexpr int kBanks = 150;
    BankImage image;
    image.SetVoice(0, "Needle", 1);
    QVERIFY(QDir().mkpath(user.VolumePath("big")));
    std::unique_ptr<SqliteDatabase> other;
    std::unique_ptr<SqliteTransaction> lock;
    user.Run([&] {
        QVERIFY(user.WaitIdle());
        QVERIFY(OpenFind(user));
        QVERIFY(user.Type(kText, "velvet"));
        QVERIFY(WaitRows(user, {kVelvetGrand}));
        QVERIFY(user.PressIn(kFind, Qt::Key_Escape));
        for (int bank = 0; bank < kBanks; ++bank) {
            const QString name = QStringLiteral("big/Bank%1.s1v").arg(bank, 3, 10, QChar('0'));
            QVERIFY(image.Write(QFile::encodeName(user.VolumePath(name)).toStdString()));
        }
        other = std::make_unique<SqliteDatabase>(IndexFile::DefaultPath().string(), 0);
        lock = std::make_unique<SqliteTransaction>(*other);

        QVERIFY(OpenFind(user));
        QVERIFY(user.Visible(kProgress) && user.Visible(kCancel));
        QVERIFY(user.Type(kText, "GRAND"));
        QVERIFY(WaitRows(user, {kVelvetGrand}));
        QVERIFY(user.Click(kCancel));
        lock.reset();
        other.reset();
        QVERIFY(QTest::qWaitFor(
            [&] { return user.Text(kStatus).contains(QStringLiteral("cancelled")); }, kPatience));
        QVERIFY(!user.Visible(kProgress));
        QVERIFY(user.Type(kText, "needle"));
        QVERIFY(WaitRows(user, {}));

        QVERIFY(user.PressIn(kFind, Qt::Key_Escape));
        QVERIFY(OpenFind(user));
        QVERIFY(QTest::qWaitFor([&] { return user.Rows(kResults).size() == kBanks; }, kPatience));
        QCOMPARE(user.Rows(kResults).first(),
                 QStringLiteral("big/Bank000.s1v\tI1-001\tPf\tNeedle"));
        QVERIFY(!user.Text(kStatus).contains(QStringLiteral("cancelled")));
    });
}

QTEST_MAIN(FindVoiceTest)
#include "FindVoiceTest.moc"
