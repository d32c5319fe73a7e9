#pragma once

#include <QAbstractTableModel>
#include <QByteArray>
#include <vector>

#include "library/VoiceSearch.h"

// The voices a search found, one row each: the bank (its path below the folder searched, the
// whole path as its tip), slot, category code and name as the voice list shows them.
class FindResultModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { kBank, kSlot, kCode, kName, kColumnCount };

    explicit FindResultModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    // folder: the file system's bytes of the folder searched.
    void SetMatches(std::vector<VoiceMatch> matches, const QByteArray& folder);
    // The row's voice, or none.
    const VoiceMatch* Match(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QString BankText(const std::string& path) const;

    std::vector<VoiceMatch> m_Matches;
    QByteArray m_Prefix;  // the folder searched, ending in a separator
};
