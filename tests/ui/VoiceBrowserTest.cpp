#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <memory>

#include "CFolderTree.h"
#include "DialogControls.h"
#include "VoiceBrowser.h"
#include "support/FakeFolderSources.h"
#include "support/ScratchFolder.h"
#include "ui/BankRows.h"
#include "ui/MessageBoxAnswer.h"
#include "voice/EX5Patch.h"

// The voice-bank pane on its own: the entry that shows a voice of a bank and the send of the
// voice chosen, as a search or a drop uses them.
class VoiceBrowserTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void showVoiceChoosesBankAndSlot_data();
    void showVoiceChoosesBankAndSlot();
    void slotNotListedSelectsNothing();
    void hiddenInitListedAndChosen();

private:
    QByteArray Root() const { return QByteArray(m_Dir->Path().c_str()) + '/'; }
    QByteArray Folder() const { return Root() + "sub/"; }
    QString Path(const QString& name) const { return QFile::decodeName(Folder()) + name; }

    std::unique_ptr<ScratchFolder> m_Dir;
    std::unique_ptr<QDialog> m_Window;
    std::unique_ptr<DialogControls> m_Controls;
    std::unique_ptr<VoiceBrowser> m_Browser;
    QList<QByteArray> m_Sent;  // the dumps handed to the send
};

// The pane opened at the volume; the banks lie in a folder below it.
void VoiceBrowserTest::init() {
    m_Dir = std::make_unique<ScratchFolder>("sonavist-browser");
    QVERIFY(QDir().mkpath(QFile::decodeName(Folder())));
    for (const char* name : {"Demo1.s1v", "Demo2.s1v"}) {
        QVERIFY(QFile::copy(QStringLiteral(SONAVIST_DEMO_BANKS) + name, Path(name)));
    }
    m_Window = std::make_unique<QDialog>();
    m_Controls = std::make_unique<DialogControls>(m_Window.get());
    m_Browser = std::make_unique<VoiceBrowser>(
        m_Window.get(), *m_Controls, [this](std::unique_ptr<EX5Patch> patch) {
            const uint8_t* dump = patch->BuildDump();
            m_Sent << QByteArray(reinterpret_cast<const char*>(dump),
                                 qsizetype(patch->GetDumpLength()));
        });
    m_Browser->SetFolderProviders(std::make_shared<FakeVolumes>(std::vector<Volume>{
                                      {"Volume", Root().toStdString(), VolumeKind::Fixed}}),
                                  std::make_shared<FakeNetwork>());
    m_Browser->Reset();
    m_Browser->SetFolder(Root());
    m_Browser->FillTreeOnce();
    m_Window->show();
    m_Sent.clear();
}

void VoiceBrowserTest::cleanup() {
    m_Browser.reset();
    m_Controls.reset();
    m_Window.reset();
    m_Dir.reset();
}

void VoiceBrowserTest::showVoiceChoosesBankAndSlot_data() {
    QTest::addColumn<QString>("bank");
    QTest::addColumn<bool>("catOrder");
    QTest::addColumn<QString>("row");
    QTest::newRow("first voice") << "Demo1.s1v" << false << "Pf\tI1-001\tVelvet Grand";
    QTest::newRow("second block, sorted") << "Demo1.s1v" << true << "Ba\tI2-002\tSynth Bass";
    QTest::newRow("other bank") << "Demo2.s1v" << false << "Pd\tI2-012\tPolar Night";
}

// The folder shows in the tree, the path line and the file list; the bank is chosen, the slot's
// row selected and in sight, and the send gets that voice's dump.
void VoiceBrowserTest::showVoiceChoosesBankAndSlot() {
    QFETCH(QString, bank);
    QFETCH(bool, catOrder);
    QFETCH(QString, row);
    if (catOrder) {
        m_Browser->ShowBank(Folder(), QFile::encodeName(bank));
        m_Controls->m_CatOrder->click();
    }
    QVERIFY(m_Browser->ShowVoice(Folder(), QFile::encodeName(bank), row.section('\t', 1, 1)));
    QCOMPARE(m_Controls->m_FolderTree->currentItem()->text(0), QStringLiteral("sub"));
    QCOMPARE(m_Controls->m_PathLine->text(), QString::fromUtf8(Folder()));
    QCOMPARE(m_Controls->m_FileList->currentItem()->text(), bank);
    QCOMPARE(m_Browser->Folder(), Folder());
    QListWidget* voices = m_Controls->m_VoiceList;
    QCOMPARE(voices->selectedItems().value(0), voices->currentItem());
    QCOMPARE(voices->currentItem()->text(), row);
    QVERIFY(voices->viewport()->rect().intersects(voices->visualItemRect(voices->currentItem())));
    m_Browser->SendSelected();
    QCOMPARE(m_Sent, QList<QByteArray>{BankRows::DumpOf(Path(bank), row.toLatin1())});
}

// A slot no voice has, or a bank the folder does not hold: no row chosen, and the send gets
// nothing.
void VoiceBrowserTest::slotNotListedSelectsNothing() {
    const QList<QByteArray> shown = BankRows::Listed(Path("Demo1.s1v"), {});
    for (const char* bank : {"Demo1.s1v", "Gone.s1v"}) {
        const QString slot = bank == QByteArray("Gone.s1v") ? "I1-001" : "I9-999";
        QVERIFY(!m_Browser->ShowVoice(Folder(), bank, slot));
        QCOMPARE(m_Controls->m_VoiceList->count(), shown.size());
        QCOMPARE(m_Controls->m_VoiceList->currentItem(), nullptr);
        m_Browser->SendSelected();
        QCOMPARE(m_Sent, QList<QByteArray>());
    }
}

// An initial voice the list leaves out was asked for by its slot: "Show Inits" is ticked and its
// row chosen.
void VoiceBrowserTest::hiddenInitListedAndChosen() {
    const QList<QByteArray> all = BankRows::Listed(Path("Demo1.s1v"), {"--show-inits"});
    const QList<QByteArray> shown = BankRows::Listed(Path("Demo1.s1v"), {});
    const auto hidden = std::find_if(
        all.begin(), all.end(), [&shown](const QByteArray& row) { return !shown.contains(row); });
    QVERIFY(hidden != all.end());
    QVERIFY(
        m_Browser->ShowVoice(Folder(), "Demo1.s1v", QString::fromLatin1(hidden->split('\t')[1])));
    QVERIFY(m_Controls->m_ShowInits->isChecked());
    QCOMPARE(m_Controls->m_VoiceList->count(), all.size());
    QCOMPARE(m_Controls->m_VoiceList->currentItem()->text(), QString::fromLatin1(*hidden));
}

QTEST_MAIN(VoiceBrowserTest)
#include "VoiceBrowserTest.moc"
