/*
 * Tests the folder tree widget against a scratch folder and fake volume and network sources: each
 * test fills the tree, expands or selects items, and checks shown names, on-disk paths and
 * FolderSelected signals. init builds the same disk each time: mixed-case, empty and hidden
 * folders, one fixed volume at the scratch folder and one removable volume at a path that does not
 * exist. The network fake stays a member so tests can script its entries and read its call count
 * after the tree holds it. Tests rely on the tree reading children only when an item is expanded.
 */
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "CFolderTree.h"
#include "support/FakeFolderSources.h"
#include "support/ScratchFolder.h"

namespace {

// Builds a fake network record; the local name stays empty unless given, and the network test sets
// one to mark a share mounted at a folder on disk.
NetworkRecord Entry(uint32_t displayType, const std::string& remote,
                    const std::string& local = {}) {
    NetworkRecord record;
    record.m_DisplayType = displayType;
    record.m_RemoteName = remote;
    record.m_LocalName = local;
    return record;
}

// Gathers the first-column texts of the direct children in tree order, so one comparison checks
// both the names and their order.
QStringList Texts(const QTreeWidgetItem* parent) {
    QStringList texts;
    for (int i = 0; i < parent->childCount(); ++i) {
        texts << parent->child(i)->text(0);
    }
    return texts;
}

}  // namespace

class FolderTreeTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void tidyDisplayName_data();
    void tidyDisplayName();
    void rootsAreVolumesThenNetwork();
    void expansionReadsFoldersOnceAndSelects();
    void emptyFolderLosesItsExpandButton();
    void pathsUseNamesOnDisk();
    void opensAtSavedPath_data();
    void opensAtSavedPath();
    void missingVolumeOpensNothing();
    void networkListsServersThenShares();
    void failedEnumerationShowsNothing();
    void freeItemsEmptiesTree();

private:
    // Root keeps the path as bytes and adds a trailing slash, because the tree reports a volume's
    // path with its separator, as pathsUseNamesOnDisk checks.
    QString DirPath() const { return QFile::decodeName(m_Dir->Path().c_str()); }
    QByteArray Root() const { return QByteArray(m_Dir->Path().c_str()) + '/'; }
    QTreeWidgetItem* Child(QTreeWidgetItem* parent, const QString& text);

    std::unique_ptr<ScratchFolder> m_Dir;
    std::unique_ptr<CFolderTree> m_Tree;
    // Shared with the tree through SetProviders, so tests can fill m_Entries and read m_Calls
    // after the tree is built.
    std::shared_ptr<FakeNetwork> m_Network;
};

void FolderTreeTest::init() {
    m_Dir = std::make_unique<ScratchFolder>("sonavist-tree");
    QDir dir(DirPath());
    // ".hidden" checks that dot folders are left out; "MUSIC/banks" beside "MUSIC/Banks" checks
    // that names differing only in case are both listed and that an exact name is matched first.
    for (const char* folder : {"MUSIC/Banks", "MUSIC/banks", "music2", "Empty", ".hidden"}) {
        QVERIFY(dir.mkpath(QString::fromLatin1(folder)));
    }
    m_Network = std::make_shared<FakeNetwork>();
    m_Tree = std::make_unique<CFolderTree>();
    // "Stick" points at a path that does not exist, which emptyFolderLosesItsExpandButton expands
    // to get a childless item.
    m_Tree->SetProviders(std::make_shared<FakeVolumes>(std::vector<Volume>{
                             {"TEST", Root().toStdString(), VolumeKind::Fixed},
                             {"Stick", "/nonexistent-sonavist-stick/", VolumeKind::Removable}}),
                         m_Network);
}

void FolderTreeTest::cleanup() {
    // The tree is destroyed before the scratch folder it shows is removed.
    m_Tree.reset();
    m_Dir.reset();
}

// Returns the first child whose text matches exactly, or null when none does.
QTreeWidgetItem* FolderTreeTest::Child(QTreeWidgetItem* parent, const QString& text) {
    for (int i = 0; i < parent->childCount(); ++i) {
        if (parent->child(i)->text(0) == text) {
            return parent->child(i);
        }
    }
    return nullptr;
}

void FolderTreeTest::tidyDisplayName_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // A name is changed only when all its letters are capitals: the first letter is kept and the
    // rest lowered, so "MY BANKS" becomes "My banks"; one lower-case letter, or no letters at all,
    // leaves it as it is.
    QTest::newRow("all capitals") << "MUSIC"
                                  << "Music";
    QTest::newRow("short name") << "PROGRA~1"
                                << "Progra~1";
    QTest::newRow("drive") << "C:"
                           << "C:";
    QTest::newRow("mixed case") << "Music"
                                << "Music";
    QTest::newRow("lower case") << "music"
                                << "music";
    QTest::newRow("one lower letter") << "BANKs"
                                      << "BANKs";
    QTest::newRow("words") << "MY BANKS"
                           << "My banks";
    QTest::newRow("digits") << "2024"
                            << "2024";
    QTest::newRow("empty") << ""
                           << "";
}

void FolderTreeTest::tidyDisplayName() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(CFolderTree::TidyDisplayName(text), shown);
}

void FolderTreeTest::rootsAreVolumesThenNetwork() {
    m_Tree->FillFolderTree(QByteArray());
    // Volumes come in provider order, then Network; "TEST" is shown tidied as "Test".
    QCOMPARE(Texts(m_Tree->invisibleRootItem()), QStringList({"Test", "Stick", "Network"}));
    QCOMPARE(m_Tree->NetworkItem(), m_Tree->topLevelItem(2));
    QCOMPARE(m_Tree->currentItem(), nullptr);
    // No children are read before expansion, yet each root shows an expand indicator.
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(m_Tree->topLevelItem(i)->childCount(), 0);
        QCOMPARE(m_Tree->topLevelItem(i)->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    }
}

void FolderTreeTest::expansionReadsFoldersOnceAndSelects() {
    m_Tree->FillFolderTree(QByteArray());
    QSignalSpy selected(m_Tree.get(), &CFolderTree::FolderSelected);
    QTreeWidgetItem* root = m_Tree->topLevelItem(0);
    m_Tree->expandItem(root);
    // Expanding the volume lists its folders tidied and without ".hidden"; it also makes the item
    // current and emits one FolderSelected with the volume's path.
    QCOMPARE(Texts(root), QStringList({"Empty", "Music", "music2"}));
    QCOMPARE(m_Tree->currentItem(), root);
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.at(0).at(0).toByteArray(), Root());

    // A folder made after the first expansion is missing after collapsing and expanding again, so
    // children are read once.
    QVERIFY(QDir(DirPath()).mkdir(QStringLiteral("Added")));
    m_Tree->collapseItem(root);
    m_Tree->expandItem(root);
    QCOMPARE(Texts(root), QStringList({"Empty", "Music", "music2"}));
}

void FolderTreeTest::emptyFolderLosesItsExpandButton() {
    m_Tree->FillFolderTree(QByteArray());
    m_Tree->expandItem(m_Tree->topLevelItem(1));
    QTreeWidgetItem* stick = m_Tree->topLevelItem(1);
    QCOMPARE(stick->childCount(), 0);
    // Expanding a volume whose path does not exist finds no children, so the item switches to
    // hiding its indicator while still becoming current.
    QCOMPARE(stick->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicatorWhenChildless);
    QCOMPARE(m_Tree->currentItem(), stick);
}

void FolderTreeTest::pathsUseNamesOnDisk() {
    m_Tree->FillFolderTree(Root() + "MUSIC/Banks/");
    QTreeWidgetItem* banks = m_Tree->currentItem();
    QVERIFY(banks);
    QCOMPARE(banks->text(0), QStringLiteral("Banks"));
    QCOMPARE(banks->parent()->text(0), QStringLiteral("Music"));
    // The shown text is tidied, but GetItemPath builds the path from the names as they are on
    // disk.
    QCOMPARE(m_Tree->GetItemPath(banks), Root() + "MUSIC/Banks/");
    QCOMPARE(m_Tree->GetItemPath(m_Tree->topLevelItem(0)), Root());
}

void FolderTreeTest::opensAtSavedPath_data() {
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QString>("selected");
    // Saved and selected are relative to Root. With no exact name the match ignores case; an exact
    // name wins over a case-insensitive one; any missing part falls back to the volume; a missing
    // trailing separator is added.
    QTest::newRow("volume") << ""
                            << "";
    QTest::newRow("existing folder") << "MUSIC/Banks/"
                                     << "MUSIC/Banks/";
    QTest::newRow("case differs") << "music/BANKS/"
                                  << "MUSIC/Banks/";
    QTest::newRow("exact name wins") << "music/banks/"
                                     << "MUSIC/banks/";
    QTest::newRow("folder gone") << "Gone/"
                                 << "";
    QTest::newRow("gone in the middle") << "Gone/Banks/"
                                        << "";
    QTest::newRow("no trailing separator") << "Empty"
                                           << "Empty/";
}

void FolderTreeTest::opensAtSavedPath() {
    QFETCH(QString, saved);
    QFETCH(QString, selected);
    QSignalSpy folders(m_Tree.get(), &CFolderTree::FolderSelected);
    m_Tree->FillFolderTree(Root() + saved.toUtf8());
    QVERIFY(m_Tree->currentItem());
    QCOMPARE(m_Tree->GetItemPath(m_Tree->currentItem()), Root() + selected.toUtf8());
    // The last FolderSelected signal carries the same path as the selection.
    QCOMPARE(folders.last().at(0).toByteArray(), Root() + selected.toUtf8());
}

void FolderTreeTest::missingVolumeOpensNothing() {
    // A path under no volume, a drive-letter path and an empty path all leave nothing current and
    // emit nothing.
    for (const QByteArray& saved :
         {QByteArray("/elsewhere/Banks/"), QByteArray("C:\\Banks\\"), QByteArray()}) {
        CFolderTree tree;
        tree.SetProviders(std::make_shared<FakeVolumes>(std::vector<Volume>{
                              {"Test", Root().toStdString(), VolumeKind::Fixed}}),
                          m_Network);
        QSignalSpy folders(&tree, &CFolderTree::FolderSelected);
        tree.FillFolderTree(saved);
        QCOMPARE(tree.currentItem(), nullptr);
        QCOMPARE(folders.size(), 0);
    }
}

void FolderTreeTest::networkListsServersThenShares() {
    const QByteArray mounted = Root() + "MUSIC/";
    // m_Entries is keyed by the parent's remote name, "" for the top network level; the generic
    // entry has no remote name and is shown by its comment, tidied to "Workgroup".
    m_Network->m_Entries[""] = {Entry(NetworkRecord::kDisplayServer, "//nas"),
                                Entry(NetworkRecord::kDisplayGeneric, "")};
    m_Network->m_Entries[""].back().m_Comment = "WORKGROUP";
    m_Network->m_Entries["//nas"] = {
        Entry(NetworkRecord::kDisplayShare, "//nas/music", mounted.toStdString()),
        Entry(NetworkRecord::kDisplayShare, "//nas/backup")};
    m_Tree->FillFolderTree(QByteArray());
    QSignalSpy folders(m_Tree.get(), &CFolderTree::FolderSelected);
    QTreeWidgetItem* network = m_Tree->NetworkItem();
    m_Tree->expandItem(network);
    QCOMPARE(Texts(network), QStringList({"nas", "Workgroup"}));
    // Network and server items have no local path, so selecting them emits an empty path.
    QCOMPARE(folders.last().at(0).toByteArray(), QByteArray());

    QTreeWidgetItem* server = Child(network, "nas");
    m_Tree->expandItem(server);
    QCOMPARE(Texts(server), QStringList({"music", "backup"}));
    QCOMPARE(folders.last().at(0).toByteArray(), QByteArray());
    // An unmounted share's path is its remote name plus a separator.
    QCOMPARE(m_Tree->GetItemPath(Child(server, "backup")), QByteArray("//nas/backup/"));

    QTreeWidgetItem* share = Child(server, "music");
    m_Tree->expandItem(share);
    // A mounted share selects its local folder, and its children are read from that folder on
    // disk.
    QCOMPARE(folders.last().at(0).toByteArray(), mounted);
    QCOMPARE(Texts(share), QStringList({"Banks", "banks"}));
    QCOMPARE(m_Tree->GetItemPath(share->child(0)), mounted + "Banks/");

    m_Tree->collapseItem(server);
    m_Tree->expandItem(server);
    // Re-expanding the server adds no enumeration: the count stays at two, the top level and
    // "//nas".
    QCOMPARE(m_Network->m_Calls, 2);
}

void FolderTreeTest::failedEnumerationShowsNothing() {
    m_Tree->FillFolderTree(QByteArray());
    QTreeWidgetItem* network = m_Tree->NetworkItem();
    // Nothing is scripted for "", so expanding Network yields no children and hides its indicator.
    m_Tree->expandItem(network);
    QCOMPARE(network->childCount(), 0);
    QCOMPARE(network->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

void FolderTreeTest::freeItemsEmptiesTree() {
    m_Network->m_Entries[""] = {Entry(NetworkRecord::kDisplayServer, "//nas")};
    m_Tree->FillFolderTree(Root() + "MUSIC/");
    m_Tree->expandItem(m_Tree->NetworkItem());
    QSignalSpy folders(m_Tree.get(), &CFolderTree::FolderSelected);
    // FreeItems drops every item, the network item included, and emits no FolderSelected though an
    // item was current.
    m_Tree->FreeItems();
    QCOMPARE(m_Tree->topLevelItemCount(), 0);
    QCOMPARE(m_Tree->NetworkItem(), nullptr);
    QCOMPARE(folders.size(), 0);
}

QTEST_MAIN(FolderTreeTest)
#include "FolderTreeTest.moc"
