/*
 * Builds the folder tree from a volume provider and a network provider. Children are read only
 * when an item is first expanded. Each item carries its real byte name, a root path (volumes and
 * mounted shares only) and a pointer to a network record owned by m_Records. GetItemPath turns an
 * item back into a path by walking up to the nearest record or root path. Selection changes emit
 * that path through FolderSelected. FreeItems must drop the items before the records they point
 * to.
 */
#include "CFolderTree.h"

#include <QApplication>
#include <QHeaderView>
#include <QPixmap>
#include <QScrollBar>
#include <algorithm>

#include "FolderNames.h"
#include "SonavistArt.h"
#include "platform/SystemProviders.h"

namespace {

constexpr int kOpenFolderImage = 0;
constexpr int kFolderImage = 1;
// Network resources take this image plus their display type, as AddNetworkResources computes it.
constexpr int kNetworkImage = 7;

// Shows the wait cursor for as long as it lives.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

// A network name without the leading separators of its server part.
QByteArray WithoutLeadingSeparators(QByteArray name) {
    // At most two separators go, the pair that opens a server name: "//srv/pub" becomes "srv/pub".
    for (int i = 0; i < 2 && !name.isEmpty() && IsSeparator(name.front()); ++i) {
        name.remove(0, 1);
    }
    return name;
}

QByteArray ShareName(const QByteArray& name) {
    // Everything after the first separator: "srv/pub" gives "pub"; a name without a separator
    // stays whole.
    for (int i = 0; i < name.size(); ++i) {
        if (IsSeparator(name[i])) {
            return name.mid(i + 1);
        }
    }
    return name;
}

}  // namespace

CFolderTree::CFolderTree(QWidget* parent)
    : QTreeWidget(parent), m_Volumes(SystemVolumes()), m_Network(SystemNetwork()) {
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setUniformRowHeights(true);
    setDragEnabled(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setIconSize(QSize(SonavistArt::kTreeImageWidth, SonavistArt::kTreeImageHeight));
    // Deep folders scroll sideways instead of losing the ends of their names.
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    header()->setStretchLastSection(false);
    connect(this, &QTreeWidget::itemExpanded, this, &CFolderTree::OnItemexpandingFolderTree);
    // The selection, not the current item: focus coming in makes an item current, never selected.
    connect(this, &QTreeWidget::itemSelectionChanged, this,
            [this] { OnSelchangedFolderTree(selectedItems().value(0)); });
}

CFolderTree::~CFolderTree() {
    // FreeItems deletes the items before the network records their data points to.
    FreeItems();
}

// Call this before FillFolderTree, which reads the volume provider; the constructor's system
// providers serve until then.
void CFolderTree::SetProviders(std::shared_ptr<VolumeProvider> volumes,
                               std::shared_ptr<NetworkProvider> network) {
    m_Volumes = std::move(volumes);
    m_Network = std::move(network);
}

QString CFolderTree::TidyDisplayName(const QString& text) {
    // Only ASCII a–z counts as lower case. "PROGRAM FILES" becomes "Program files", while "Banks"
    // or "123" come back unchanged.
    for (const QChar c : text) {
        if (c >= u'a' && c <= u'z') {
            return text;
        }
    }
    QString tidy = text.toLower();
    if (!tidy.isEmpty()) {
        tidy[0] = tidy[0].toUpper();
    }
    return tidy;
}

const QIcon& CFolderTree::TreeIcon(int image, int selectedImage) {
    // One key per pair of images, distinct while selectedImage stays below kTreeImageCount: image
    // 1 with selected image 0 gives key kTreeImageCount. Cached pairs are built only once.
    const int key = image * SonavistArt::kTreeImageCount + selectedImage;
    auto found = m_TreeImages.find(key);
    if (found == m_TreeImages.end()) {
        QIcon icon(QPixmap::fromImage(SonavistArt::TreeImage(image)));
        icon.addPixmap(QPixmap::fromImage(SonavistArt::TreeImage(selectedImage)), QIcon::Selected);
        found = m_TreeImages.insert(key, icon);
    }
    return *found;
}

QTreeWidgetItem* CFolderTree::MakeItem(NetworkRecord* record, const QByteArray& name, int image,
                                       int selectedImage) {
    auto* item = new QTreeWidgetItem;
    item->setText(0, TidyDisplayName(FolderNames::Readable(name)));
    item->setData(0, kRealNameRole, name);
    // The pointer is stored as an integer. It is null for volumes, folders, shares and the network
    // root, and RecordOf reads it back.
    item->setData(0, kRecordRole, QVariant::fromValue(reinterpret_cast<quintptr>(record)));
    // A negative selected image means the item looks the same when selected.
    item->setIcon(0, TreeIcon(image, selectedImage < 0 ? image : selectedImage));
    // Every item offers to expand until an expansion finds nothing under it.
    item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    return item;
}

QTreeWidgetItem* CFolderTree::InsertTreeItem(QTreeWidgetItem* parent, NetworkRecord* record,
                                             const QByteArray& name, int image, int selectedImage) {
    QTreeWidgetItem* item = MakeItem(record, name, image, selectedImage);
    if (parent) {
        parent->addChild(item);
    } else {
        addTopLevelItem(item);
    }
    return item;
}

void CFolderTree::FillFolderTree(const QByteArray& startFolder) {
    for (const Volume& volume : m_Volumes->Volumes()) {
        QTreeWidgetItem* root =
            InsertTreeItem(nullptr, nullptr, QByteArray::fromStdString(volume.name),
                           static_cast<int>(volume.kind));
        // This role marks a root: RootHolding, GetItemPath and SelectedVolume stop at it.
        root->setData(0, kRootPathRole, QByteArray::fromStdString(volume.path));
    }
    m_NetworkItem = InsertTreeItem(nullptr, nullptr, QByteArrayLiteral("Network"), kNetworkImage);
    OpenAt(startFolder);
}

QTreeWidgetItem* CFolderTree::RootHolding(const QByteArray& path) const {
    QTreeWidgetItem* best = nullptr;
    qsizetype bestLength = -1;
    // An empty path is held by no root, so OpenAt does nothing.
    if (path.isEmpty()) {
        return best;
    }
    // The added separator lets a path equal to a root without its slash still match. With roots
    // "/" and "/media/usb/", the path "/media/usb" becomes "/media/usb/" and matches both, and the
    // longer root wins. Only top-level items are searched, so a mounted share under the network
    // root never holds a path here.
    const QByteArray folder = path.endsWith(kSeparator) ? path : path + kSeparator;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* root = topLevelItem(i);
        const QByteArray rootPath = root->data(0, kRootPathRole).toByteArray();
        if (!rootPath.isEmpty() && folder.startsWith(rootPath) && rootPath.size() > bestLength) {
            best = root;
            bestLength = rootPath.size();
        }
    }
    return best;
}

// An exact match first; names that differ only in case are taken when there is none.
QTreeWidgetItem* CFolderTree::ChildNamed(QTreeWidgetItem* parent, const QByteArray& name) {
    QTreeWidgetItem* caseless = nullptr;
    // Byte names are compared exactly; the caseless fallback compares their readable forms.
    const QString text = FolderNames::Readable(name);
    for (int i = 0; i < parent->childCount(); ++i) {
        QTreeWidgetItem* child = parent->child(i);
        const QByteArray childName = child->data(0, kRealNameRole).toByteArray();
        if (childName == name) {
            return child;
        }
        if (!caseless && FolderNames::Readable(childName).compare(text, Qt::CaseInsensitive) == 0) {
            caseless = child;
        }
    }
    return caseless;
}

void CFolderTree::OpenAt(const QByteArray& path) {
    QTreeWidgetItem* level = RootHolding(path);
    if (!level) {
        return;
    }
    // Expanding emits itemExpanded, whose handler reads the children, so the ChildNamed lookups
    // below find them.
    expandItem(level);
    // With root "/" and path "/home/user/banks", the remainder "home/user/banks" is split into
    // three components.
    const QByteArray rest = path.mid(level->data(0, kRootPathRole).toByteArray().size());
    // A component that matches nothing leaves the level as it is for the next one.
    for (const QByteArray& component : rest.split(kSeparator)) {
        // Empty components, from doubled or trailing separators, are skipped.
        if (QTreeWidgetItem* child = component.isEmpty() ? nullptr : ChildNamed(level, component)) {
            expandItem(child);
            level = child;
        }
    }
    // The deepest level reached is scrolled into view but not selected.
    ShowItem(level);
}

// Scrolled to the item's row; sideways only as far as the start of its name needs, so that the
// levels above stay in sight whenever the name fits.
void CFolderTree::ShowItem(const QTreeWidgetItem* item) {
    scrollToItem(item, QAbstractItemView::EnsureVisible);
    QScrollBar* sideways = horizontalScrollBar();
    // This is the item's left edge in content coordinates, minus one indentation so the parent
    // level stays in sight.
    const int start = visualItemRect(item).left() + sideways->value() - indentation();
    const int room = viewport()->width() - fontMetrics().horizontalAdvance(item->text(0)) -
                     iconSize().width() - 2 * indentation();
    // The view scrolls only by the amount the start exceeds the room left after the name, icon and
    // two indentations. With start 300 and room 200 it scrolls to 100; with room of at least 300
    // it goes back to 0.
    sideways->setValue(std::max(0, start - std::max(0, room)));
}

void CFolderTree::OnItemexpandingFolderTree(QTreeWidgetItem* item) {
    WaitCursor wait;
    // Children already read are kept, so each item is read at most once while it has any.
    if (item->childCount() > 0) {
        return;
    }
    AddChildren(GetItemPath(item), item);
    // Expanding an item also makes it the current one.
    if (currentItem() != item) {
        setCurrentItem(item);
    }
}

void CFolderTree::AddChildren(const QByteArray& path, QTreeWidgetItem* item) {
    // The network root and items with a record are enumerated; everything else, shares included,
    // is read as a folder through its path.
    if (item == m_NetworkItem || RecordOf(item)) {
        AddNetworkResources(item);
    } else {
        AddFolders(path, item);
    }
    // When nothing was found the indicator goes, so the item no longer offers to expand.
    if (item->childCount() == 0) {
        item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    }
}

void CFolderTree::AddFolders(const QByteArray& path, QTreeWidgetItem* item) {
    if (path.isEmpty()) {
        return;
    }
    // Sorted by name: the order a directory reports is arbitrary on most file systems here.
    const QList<FolderNames::Name> names = FolderNames::Folders(path);
    QList<QTreeWidgetItem*> children;
    children.reserve(names.size());
    for (const FolderNames::Name& name : names) {
        children.append(MakeItem(nullptr, name.bytes, kFolderImage, kOpenFolderImage));
    }
    // All children are added in one batch after the names are read.
    item->addChildren(children);
}

bool CFolderTree::AddNetworkResources(QTreeWidgetItem* item) {
    std::vector<NetworkRecord> entries;
    // The false result is not used by AddChildren, which decides by the child count.
    if (!m_Network || !m_Network->Enumerate(RecordOf(item), entries) || entries.empty()) {
        return false;
    }
    for (NetworkRecord& entry : entries) {
        // The comment stands in as the name when a resource has no remote name.
        const QByteArray name = WithoutLeadingSeparators(QByteArray::fromStdString(
            entry.m_RemoteName.empty() ? entry.m_Comment : entry.m_RemoteName));
        // A share gets no record and is read as a folder. A mounted share's local name becomes its
        // root path, so its path starts there.
        if (entry.m_DisplayType == NetworkRecord::kDisplayShare) {
            QTreeWidgetItem* share =
                InsertTreeItem(item, nullptr, ShareName(name), kFolderImage, kOpenFolderImage);
            if (!entry.m_LocalName.empty()) {
                share->setData(0, kRootPathRole, QByteArray::fromStdString(entry.m_LocalName));
            }
            continue;
        }
        const int image = kNetworkImage + static_cast<int>(entry.m_DisplayType);
        // Each record lives in its own heap block, so growing the vector leaves the pointers that
        // items hold valid.
        m_Records.push_back(std::make_unique<NetworkRecord>(std::move(entry)));
        InsertTreeItem(item, m_Records.back().get(), name, image);
    }
    return true;
}

NetworkRecord* CFolderTree::RecordOf(const QTreeWidgetItem* item) const {
    return item ? reinterpret_cast<NetworkRecord*>(item->data(0, kRecordRole).value<quintptr>())
                : nullptr;
}

// Walks towards the root: a network container or a mounted place ends the walk with its own path.
QByteArray CFolderTree::GetItemPath(const QTreeWidgetItem* item) const {
    QByteArray path;
    for (; item; item = item->parent()) {
        if (const NetworkRecord* record = RecordOf(item)) {
            // A record's remote name is joined to the names walked so far, each followed by a
            // separator. Remote name "//srv" and share "pub" give "//srv/pub/".
            return QByteArray::fromStdString(record->m_RemoteName) + kSeparator + path;
        }
        const QByteArray rootPath = item->data(0, kRootPathRole).toByteArray();
        if (!rootPath.isEmpty()) {
            return rootPath + path;
        }
        // Folder paths come out ending in a separator: root "/" with "home" and "banks" gives
        // "/home/banks/".
        path.prepend(item->data(0, kRealNameRole).toByteArray() + kSeparator);
    }
    // This is reached only when no record or root lies above the item, as with the network root,
    // whose path is just "Network" and a separator.
    return path;
}

QByteArray CFolderTree::SelectedVolume() const {
    // The nearest root path above the selection; a mounted share counts as a volume here.
    for (const QTreeWidgetItem* item = selectedItems().value(0); item; item = item->parent()) {
        const QByteArray rootPath = item->data(0, kRootPathRole).toByteArray();
        if (!rootPath.isEmpty()) {
            return rootPath;
        }
    }
    return {};
}

void CFolderTree::OnSelchangedFolderTree(QTreeWidgetItem* item) {
    // The network root and record-carrying resources announce an empty path; shares count as
    // folders.
    const bool folder = item && item != m_NetworkItem && !RecordOf(item);
    emit FolderSelected(folder ? GetItemPath(item) : QByteArray());
}

// Quietly: the selection vanishing with the items is no choice of the user's.
void CFolderTree::FreeItems() {
    const QSignalBlocker quiet(this);
    // Set to null before clear deletes the item it points to.
    m_NetworkItem = nullptr;
    clear();
    // Records go only after the items that carry pointers to them.
    m_Records.clear();
}
