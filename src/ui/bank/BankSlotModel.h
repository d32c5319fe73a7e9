#pragma once

#include <QAbstractTableModel>
#include <functional>
#include <vector>

class BankEditor;

// The 256 slots of a bank being edited, one row each in bank order, the "Init Voice" ones
// included: a mark on a slot changed since the last save, then category code, slot and name as
// the voice list shows them.
class BankSlotModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { kMark, kCode, kSlot, kName, kColumnCount };

    // A name typed into a slot goes to rename, which edits the bank or refuses.
    using Rename = std::function<void(int voice, const QString& name)>;

    BankSlotModel(const BankEditor& editor, Rename rename, QObject* parent);

    // Reads the bank again after an edit, an undo or a save.
    void Refresh();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    const BankEditor& m_Editor;
    Rename m_Rename;
    std::vector<bool> m_Changed;
};
