#pragma once

#include <QTableView>

struct VoiceMime;

// The slots of a Bank window. A voice dropped on a slot is handed on with the row; a voice dragged
// out of this same view says so, since the window swaps rather than puts it.
class BankSlotView : public QTableView {
    Q_OBJECT
public:
    explicit BankSlotView(QWidget* parent);

signals:
    void VoiceDropped(const VoiceMime& voice, int row, bool fromHere);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};
