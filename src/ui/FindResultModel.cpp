/*
 * A table model over a search's matches that reads its rows lazily. SetPages resets the model to a
 * new set of pages and a folder prefix. Cached turns a row into a page number and a position in
 * that page, and loads the page on first use. Page 0 comes from the pages themselves; later pages
 * are read through an index reader opened on demand. At most kPagesKept pages stay in memory.
 * data, Match and the counts all go through m_Pages, so a model without pages has no rows.
 */
#include "FindResultModel.h"

#include <exception>

#include "FolderNames.h"
#include "library/VoiceIndex.h"
#include "voice/VoiceBank.h"

FindResultModel::FindResultModel(QObject* parent) : QAbstractTableModel(parent) {}

FindResultModel::~FindResultModel() = default;

void FindResultModel::SetPages(std::shared_ptr<const MatchPages> pages, const QByteArray& folder) {
    beginResetModel();
    m_Pages = std::move(pages);
    // The prefix always ends in '/'. For example, folder "/a" becomes "/a/", and a match at
    // "/a/b/c" then shows as "b/c".
    m_Prefix = folder.endsWith('/') ? folder : folder + '/';
    // Both are cleared inside the reset, so no page from the previous search is ever served.
    m_Cache.clear();
    m_Order.clear();
    endResetModel();
}

// A page that cannot be read shows as empty rows; the next search says why.
const VoiceMatch* FindResultModel::Cached(int row) const {
    if (!m_Pages || row < 0 || size_t(row) >= m_Pages->Listed()) {
        return nullptr;
    }
    // If kPageSize were 100, row 250 would be entry 50 of page 2.
    const size_t page = size_t(row) / MatchPages::kPageSize;
    auto found = m_Cache.find(page);
    if (found == m_Cache.end()) {
        std::vector<VoiceMatch> matches;
        try {
            // Opened only for a later page: the first comes with the count.
            if (page > 0 && !m_Reader) {
                m_Reader = std::make_unique<VoiceIndex>(IndexFile::DefaultPath(), LockWait{}, 0);
            }
            matches = page == 0 ? m_Pages->First() : m_Pages->Page(*m_Reader, page);
        } catch (const std::exception&) {
            m_Reader.reset();
        }
        // Eviction follows load order, not use: a page joins m_Order only when it is loaded.
        if (m_Order.size() == kPagesKept) {
            m_Cache.erase(m_Order.front());
            m_Order.pop_front();
        }
        m_Order.push_back(page);
        found = m_Cache.emplace(page, std::move(matches)).first;
    }
    const size_t within = size_t(row) % MatchPages::kPageSize;
    // A short last page, or a page that failed, yields no match for rows past its end.
    return within < found->second.size() ? &found->second[within] : nullptr;
}

std::optional<VoiceMatch> FindResultModel::Match(int row) const {
    const VoiceMatch* match = Cached(row);
    return match ? std::optional<VoiceMatch>(*match) : std::nullopt;
}

int FindResultModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: a valid parent has no child rows.
    return parent.isValid() || !m_Pages ? 0 : int(m_Pages->Listed());
}

size_t FindResultModel::Found() const {
    return m_Pages ? m_Pages->Count() : 0;
}

int FindResultModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QString FindResultModel::BankText(const std::string& path) const {
    const QByteArray bytes = QByteArray::fromStdString(path);
    // A path outside the searched folder is shown in full.
    return FolderNames::Readable(bytes.startsWith(m_Prefix) ? bytes.mid(m_Prefix.size()) : bytes);
}

QVariant FindResultModel::data(const QModelIndex& index, int role) const {
    const VoiceMatch* match = index.isValid() ? Cached(index.row()) : nullptr;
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
