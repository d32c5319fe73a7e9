#include "FindResultModel.h"

#include "FolderNames.h"
#include "voice/VoiceBank.h"

void FindResultModel::SetMatches(std::vector<VoiceMatch> matches, const QByteArray& folder) {
    beginResetModel();
    m_Matches = std::move(matches);
    m_Prefix = folder.endsWith('/') ? folder : folder + '/';
    endResetModel();
}

const VoiceMatch* FindResultModel::Match(int row) const {
    return row >= 0 && size_t(row) < m_Matches.size() ? &m_Matches[size_t(row)] : nullptr;
}

int FindResultModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_Matches.size());
}

int FindResultModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QString FindResultModel::BankText(const std::string& path) const {
    const QByteArray bytes = QByteArray::fromStdString(path);
    return FolderNames::Readable(bytes.startsWith(m_Prefix) ? bytes.mid(m_Prefix.size()) : bytes);
}

QVariant FindResultModel::data(const QModelIndex& index, int role) const {
    const VoiceMatch* match = index.isValid() ? Match(index.row()) : nullptr;
    if (!match) {
        return {};
    }
    if (role == Qt::ToolTipRole && index.column() == kBank) {
        return FolderNames::Readable(QByteArray::fromStdString(match->path));
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    switch (index.column()) {
        case kBank:
            return BankText(match->path);
        case kSlot:
            return QString::fromStdString(VoiceBank::SlotOfVoice(match->slot));
        case kCode:
            return QString::fromLatin1(match->code);
        default:
            // Latin-1 as in the voice list: every byte of a name shown as one character.
            return QString::fromLatin1(match->name);
    }
}

QVariant FindResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
    static const char* const kTitles[kColumnCount] = {"Bank", "Slot", "Code", "Name"};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= kColumnCount) {
        return {};
    }
    return QString::fromLatin1(kTitles[section]);
}
