#pragma once

#include <QTableView>

struct VoiceMime;

// The slots of a Bank window. A voice dropped on a slot is handed on with the slot's row.
class BankSlotView : public QTableView {
    Q_OBJECT
public:
    explicit BankSlotView(QWidget* parent);

signals:
    void VoiceDropped(const VoiceMime& voice, int row);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};
