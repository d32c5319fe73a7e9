/*
 * Adapts a BankEditor to a four-column table of the bank's slots. data reads the editor's bank on
 * each call, except the changed marks, which are a copy taken at construction and at each Refresh.
 * A name typed into the Name column does not change the bank here but is passed to the Rename
 * callback, and the owner calls Refresh once the editor has taken or refused it.
 */
#include "BankSlotModel.h"

#include "voice/BankEditor.h"

BankSlotModel::BankSlotModel(const BankEditor& editor, Rename rename, QObject* parent)
    : QAbstractTableModel(parent),
      m_Editor(editor),
      m_Rename(std::move(rename)),
      m_Changed(editor.ChangedSlots()) {}

void BankSlotModel::Refresh() {
    m_Changed = m_Editor.ChangedSlots();
    // Signals every cell as changed, from (0, 0) to (255, 3) with 256 slots, because an undo or a
    // swap can change any row.
    emit dataChanged(index(0, 0), index(rowCount() - 1, kColumnCount - 1));
}

int BankSlotModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : VoiceBank::kVoiceCount;
}

int BankSlotModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant BankSlotModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) {
        return {};
    }
    const int voice = index.row();
    const VoiceBank& bank = m_Editor.Bank();
    switch (index.column()) {
        case kMark:
            // A slot whose flag was true at the last Refresh shows "*"; every other slot shows an
            // empty cell.
            return m_Changed[size_t(voice)] ? QStringLiteral("*") : QString();
        case kCode:
            return QString::fromStdString(bank.ShownCode(voice));
        case kSlot:
            return QString::fromStdString(VoiceBank::SlotOfVoice(voice));
        default: {
            // Latin-1 as in the voice list: every byte of a name shown as one character.
            const std::string name = bank.Name(voice);
            return QString::fromLatin1(name.data(), qsizetype(name.size()));
        }
    }
}

QVariant BankSlotModel::headerData(int section, Qt::Orientation orientation, int role) const {
    static const char* const kTitles[kColumnCount] = {"", "Code", "Slot", "Name"};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= kColumnCount) {
        return {};
    }
    return QString::fromLatin1(kTitles[section]);
}

Qt::ItemFlags BankSlotModel::flags(const QModelIndex& index) const {
    // Every cell, the invalid root included, takes drops, so the view can accept a voice dropped
    // anywhere on a row.
    Qt::ItemFlags flags = QAbstractTableModel::flags(index) | Qt::ItemIsDropEnabled;
    return index.column() == kName ? flags | Qt::ItemIsEditable : flags;
}

bool BankSlotModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.column() != kName || role != Qt::EditRole) {
        return false;
    }
    // Reports success even when the rename is refused; the refusal shows elsewhere and Refresh
    // then shows the name the bank really holds.
    m_Rename(index.row(), value.toString());
    return true;
}
