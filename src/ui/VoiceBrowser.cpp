/*
 * Drives the bank pane from folder to send. A folder picked in the tree fills the file list.
 * Selecting a file loads it into m_Bank and fills the voice list. A double-click or Return turns
 * the current row into a patch for the send. m_Folder, m_Bank and m_BankLoaded are the state these
 * steps share, and each signal handler runs through Guarded.
 */
#include "VoiceBrowser.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>

#include "CFolderTree.h"
#include "CListBox.h"
#include "DialogControls.h"
#include "FolderNames.h"
#include "VoiceExporter.h"
#include "WarningGuard.h"
#include "ui/bank/VoiceDragSource.h"
#include "ui/bank/VoiceMime.h"
#include "voice/EX5Patch.h"
#include "voice/VoiceDumpFile.h"
#include "voice/VoiceFile.h"

VoiceBrowser::VoiceBrowser(QWidget* window, DialogControls& controls, Send send)
    : m_Window(window),
      m_FolderTree(controls.m_FolderTree),
      m_PathLine(controls.m_PathLine),
      m_Status(controls.m_Status),
      m_FileList(controls.m_FileList),
      m_VoiceList(controls.m_VoiceList),
      m_CatOrder(controls.m_CatOrder),
      m_ShowInits(controls.m_ShowInits),
      m_Send(std::move(send)),
      m_Bank(std::make_unique<VoiceDumpFile>()) {
    connect(m_FolderTree, &CFolderTree::FolderSelected, this,
            [this](const QByteArray& path) { Guarded([this, path] { OnFolderSelected(path); }); });
    // The selection, not the current row: focus coming in makes a row current, never selected.
    connect(m_FileList, &QListWidget::itemSelectionChanged, this,
            [this] { Guarded([this] { OnFileChosen(); }); });
    connect(m_CatOrder, &QCheckBox::clicked, this, [this] { Guarded([this] { OnCatOrder(); }); });
    // The rows are built with "Show Inits" as it is; they follow it as they follow "Cat Order".
    connect(m_ShowInits, &QCheckBox::clicked, this, [this] { Guarded([this] { OnCatOrder(); }); });
    WireVoiceList();
}

void VoiceBrowser::Guarded(const std::function<void()>& handler) {
    WarningGuard::Run(m_Window, handler);
}

void VoiceBrowser::SetFolderProviders(std::shared_ptr<VolumeProvider> volumes,
                                      std::shared_ptr<NetworkProvider> network) {
    m_FolderTree->SetProviders(std::move(volumes), std::move(network));
}

void VoiceBrowser::Reset() {
    m_TreeFilled = false;
    m_CatOrder->setEnabled(false);
    m_ShowInits->setEnabled(false);
    CListBox::SetTabStops(m_VoiceList, 2, m_TabStops);
}

void VoiceBrowser::FillTreeOnce() {
    if (!m_TreeFilled) {
        const QByteArray start = m_Folder;
        m_FolderTree->FillFolderTree(start);
        // Set after the fill, so a later call, even with another m_Folder, leaves the tree alone.
        m_TreeFilled = true;
    }
}

void VoiceBrowser::FreeTree() {
    m_FolderTree->FreeItems();
}

void VoiceBrowser::OnFolderSelected(const QByteArray& path) {
    // The path line shows the readable text, while m_Folder keeps the bytes that are later joined
    // with a file's bytes to open it.
    m_PathLine->setText(FolderNames::Readable(path));
    m_Folder = path;
    m_FileList->setUpdatesEnabled(false);
    FillFileList(path);
    m_FileList->setUpdatesEnabled(true);
}

void VoiceBrowser::FillFileList(const QByteArray& folder) {
    // Clearing would announce a selection change and run OnFileChosen; with signals blocked,
    // refilling chooses no bank.
    const QSignalBlocker quiet(m_FileList);
    m_FileList->clear();
    if (folder.isEmpty()) {
        return;
    }
    for (const FolderNames::Name& name : FolderNames::Banks(folder)) {
        auto* item = new QListWidgetItem(name.text, m_FileList);
        // The text is for showing; the bytes in Qt::UserRole are what ShowBank compares and what
        // OnFileChosen opens.
        item->setData(Qt::UserRole, name.bytes);
    }
}

void VoiceBrowser::ShowBank(const QByteArray& folder, const QByteArray& file) {
    m_FolderTree->OpenAt(folder);
    if (m_Folder != folder) {
        OnFolderSelected(folder);
    }
    for (int row = 0; row < m_FileList->count(); ++row) {
        if (m_FileList->item(row)->data(Qt::UserRole).toByteArray() == file) {
            m_FileList->setCurrentRow(row);
            return;
        }
    }
}

// A voice the list leaves out as "Init Voice" was asked for by its slot: the inits are listed.
bool VoiceBrowser::ShowVoice(const QByteArray& folder, const QByteArray& file,
                             const QString& slot) {
    ShowBank(folder, file);
    const QListWidgetItem* chosen = m_FileList->selectedItems().value(0);
    // The bank counts as shown only when the selected row is this file and it loaded, however
    // ShowBank's row change was handled.
    if (!m_BankLoaded || !chosen || chosen->data(Qt::UserRole).toByteArray() != file) {
        return false;
    }
    const int voice = m_Bank->VoiceOfSlot(slot.toStdString());
    if (voice < 0) {
        return false;
    }
    // setCheckState does not emit clicked, so OnCatOrder is not reached; the rows are rebuilt here
    // with the inits instead.
    if (m_ShowInits->checkState() == Qt::Unchecked &&
        VoiceSource::IsInitName(m_Bank->Name(voice))) {
        m_ShowInits->setCheckState(Qt::Checked);
        m_VoiceList->clear();
        FillVoiceList();
    }
    for (int row = 0; row < m_VoiceList->count(); ++row) {
        QListWidgetItem* item = m_VoiceList->item(row);
        // The second tab field of a row is its slot, e.g. "I1-001".
        if (item->text().section(u'\t', 1, 1) == slot) {
            m_VoiceList->setCurrentItem(item);
            m_VoiceList->scrollToItem(item);
            return true;
        }
    }
    return false;
}

void VoiceBrowser::OnFileChosen() {
    // Emitted before the load, so listeners hear of the change even when the load fails or nothing
    // is selected.
    emit BankChosen();
    m_CatOrder->setEnabled(true);
    m_ShowInits->setEnabled(true);
    // Whatever the load gives, the rows of the bank listed before are no longer the choice.
    m_VoiceList->clear();
    m_BankLoaded = false;
    const QListWidgetItem* file = m_FileList->selectedItems().value(0);
    if (!file) {
        return;
    }
    // Folders end in a separator, so the folder and file bytes join directly into the path.
    m_Bank = VoiceFile::Load((m_Folder + file->data(Qt::UserRole).toByteArray()).toStdString());
    // Set only after Load returns; if Load throws, the list stays empty and m_BankLoaded stays
    // false.
    m_BankLoaded = true;
    FillVoiceList();
}

void VoiceBrowser::FillVoiceList() {
    if (!m_BankLoaded) {
        return;
    }
    m_Bank->m_ShowInits = m_ShowInits->checkState() != Qt::Unchecked;
    m_VoiceList->setUpdatesEnabled(false);
    m_Bank->FillVoiceList([this](const std::string& row) {
        // Latin-1 shows every byte of a name and gives exactly those bytes back.
        m_VoiceList->addItem(QString::fromLatin1(row.data(), qsizetype(row.size())));
    });
    m_VoiceList->setUpdatesEnabled(true);
}

// Sorting reaches the rows already listed only through a new list; clearing it lists the bank
// afresh, since text order cannot be undone.
void VoiceBrowser::OnCatOrder() {
    const bool sorted = m_CatOrder->checkState() != Qt::Unchecked;
    m_VoiceList->setSortingEnabled(sorted);
    // True means the list was replaced; the new one has none of the old connections, so it is
    // wired again.
    if (CListBox::RecreateListBox(m_VoiceList)) {
        WireVoiceList();
    }
    CListBox::SetTabStops(m_VoiceList, 2, m_TabStops);
    if (!sorted) {
        m_VoiceList->clear();
        FillVoiceList();
    }
}

void VoiceBrowser::WireVoiceList() {
    connect(m_VoiceList, &QListWidget::itemDoubleClicked, this,
            [this] { Guarded([this] { SendSelected(); }); });
    VoiceDragSource::Attach(m_VoiceList, [this](const QModelIndex& index) -> QMimeData* {
        const QString row = index.data().toString();
        // Latin-1 turns the row back into the bytes it was built from, which VoiceOfRow matches.
        const int voice = m_Bank->VoiceOfRow(row.toLatin1().toStdString());
        // A bank window takes voices from banks only, so far.
        if (!m_BankLoaded || voice < 0 || VoiceDumpFile::IsDumpFileName(BankPath().toStdString())) {
            return nullptr;
        }
        return VoiceMime{BankPath(), voice, false}.Data(row);
    });
}

QByteArray VoiceBrowser::BankPath() const {
    const QListWidgetItem* file = m_FileList->currentItem();
    return file ? m_Folder + file->data(Qt::UserRole).toByteArray() : QByteArray();
}

void VoiceBrowser::BankSaved(const QByteArray& path) {
    // Only when the saved file is the one listed. Reloading runs OnFileChosen, which also emits
    // BankChosen and clears the voice list first.
    if (m_BankLoaded && BankPath() == path) {
        Guarded([this] { OnFileChosen(); });
    }
}

void VoiceBrowser::SendSelected() {
    const QListWidgetItem* item = m_VoiceList->currentItem();
    if (!item) {
        return;
    }
    std::unique_ptr<EX5Patch> patch = m_Bank->PatchForRow(item->text().toLatin1().toStdString());
    // PatchForRow gives no patch for a drum voice, which is the refusal the message names.
    if (!patch) {
        WarningGuard::Warn(m_Window, QString::fromLatin1(VoiceSource::kNoDrumsText));
        return;
    }
    m_Send(std::move(patch));
}

void VoiceBrowser::TakeReturn(const QWidget* focus) {
    if (focus == m_VoiceList && !m_VoiceList->selectedItems().isEmpty()) {
        Guarded([this] { SendSelected(); });
    } else if (focus == m_FileList && m_FileList->currentItem()) {
        // Selecting the row raises itemSelectionChanged, so OnFileChosen loads it as a click
        // would.
        m_FileList->currentItem()->setSelected(true);
    }
}

void VoiceBrowser::AddVoiceActions(QMenu& menu, const QPoint& windowPosition) {
    // The window position is mapped into the list's coordinates; outside the list nothing is
    // added.
    if (!m_VoiceList->rect().contains(m_VoiceList->mapFrom(m_Window, windowPosition))) {
        return;
    }
    const QListWidgetItem* row =
        m_VoiceList->itemAt(m_VoiceList->viewport()->mapFrom(m_Window, windowPosition));
    const QByteArray bank = BankPath();
    VoiceExporter(m_Window, m_Status)
        .AddActions(menu, *m_Bank, bank.isEmpty() ? QString() : QFile::decodeName(bank),
                    row ? row->text() : QString());
    // A file of voice dumps is no bank to edit.
    if (m_BankLoaded && !VoiceDumpFile::IsDumpFileName(bank.toStdString())) {
        menu.addAction(QStringLiteral("Edit &Bank..."), this,
                       [this, bank] { emit EditBank(bank); });
    }
    menu.addSeparator();
}
