/*
 * Configures the slot table for single-row selection with no in-place edit triggers. It turns
 * drags carrying VoiceMime data into a VoiceDropped signal that carries the row under the cursor.
 */
#include "BankSlotView.h"

#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>

#include "VoiceMime.h"

BankSlotView::BankSlotView(QWidget* parent) : QTableView(parent) {
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // F2 is the window's, which renames whichever column is current.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setStretchLastSection(true);
}

void BankSlotView::dragEnterEvent(QDragEnterEvent* event) {
    // Entering is allowed anywhere over the view; whether a drop is possible is judged on each
    // move.
    if (VoiceMime::Of(event->mimeData())) {
        event->acceptProposedAction();
    }
}

void BankSlotView::dragMoveEvent(QDragMoveEvent* event) {
    // A drag over empty space below the last row is refused, so the drop indicator appears only on
    // a slot.
    if (VoiceMime::Of(event->mimeData()) && indexAt(event->position().toPoint()).isValid()) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void BankSlotView::dropEvent(QDropEvent* event) {
    const auto voice = VoiceMime::Of(event->mimeData());
    const QModelIndex target = indexAt(event->position().toPoint());
    if (!voice || !target.isValid()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The view changes nothing itself; the receiver of VoiceDropped decides whether to swap or
    // put.
    emit VoiceDropped(*voice, target.row());
}
