#pragma once

#include <QAbstractTableModel>
#include <QByteArray>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "library/MatchPages.h"

class VoiceIndex;

// The voices a search found, one row each: the bank (its path below the folder searched, the
// whole path as its tip), slot, category code and name as the voice list shows them. Only the
// count is held; the rows a view asks for are read from the index a page at a time, and a few
// pages are kept.
class FindResultModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { kBank, kSlot, kCode, kName, kColumnCount };

    explicit FindResultModel(QObject* parent = nullptr);
    ~FindResultModel() override;

    // folder: the file system's bytes of the folder searched.
    void SetPages(std::shared_ptr<const MatchPages> pages, const QByteArray& folder);
    // Every voice the search found; the rows are the first MatchPages::kListed of them.
    size_t Found() const;
    // The row's voice, or none.
    std::optional<VoiceMatch> Match(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    static constexpr size_t kPagesKept = 8;

    const VoiceMatch* Cached(int row) const;
    QString BankText(const std::string& path) const;

    std::shared_ptr<const MatchPages> m_Pages;
    QByteArray m_Prefix;  // the folder searched, ending in a separator
    // Pages read, the oldest first out; a connection of the window's thread to read them.
    mutable std::map<size_t, std::vector<VoiceMatch>> m_Cache;
    mutable std::deque<size_t> m_Order;
    mutable std::unique_ptr<VoiceIndex> m_Reader;
};
