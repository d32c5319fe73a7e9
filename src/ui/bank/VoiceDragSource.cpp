/*
 * Acts as an event filter on a view and on its viewport. Ctrl+C on the view puts the provider's
 * data for the current row on the clipboard. A left press on the viewport records the row and the
 * point, and a later move past the start-drag distance with the left button held starts a QDrag
 * with the provider's data. The object is parented to the view and is deleted with it.
 */
#include "VoiceDragSource.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>

VoiceDragSource::VoiceDragSource(QAbstractItemView* view, Provider provider)
    : QObject(view), m_View(view), m_Viewport(view->viewport()), m_Provider(std::move(provider)) {
    view->installEventFilter(this);
    m_Viewport->installEventFilter(this);
}

void VoiceDragSource::Attach(QAbstractItemView* view, Provider provider) {
    new VoiceDragSource(view, std::move(provider));
}

bool VoiceDragSource::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_View && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        if (QMimeData* data = m_Provider(m_View->currentIndex())) {
            QApplication::clipboard()->setMimeData(data);
        }
        // The copy key is consumed even when the provider gives no data, so the view's own copy
        // handling never runs.
        return true;
    }
    if (watched != m_Viewport) {
        return false;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        m_PressedAt = press->position().toPoint();
        // A press with any other button clears the recorded row, so only a left-button press can
        // start a drag.
        m_Pressed =
            press->button() == Qt::LeftButton ? m_View->indexAt(m_PressedAt) : QModelIndex();
    } else if (event->type() == QEvent::MouseMove && m_Pressed.isValid() &&
               (static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton) &&
               (static_cast<QMouseEvent*>(event)->position().toPoint() - m_PressedAt)
                       .manhattanLength() >= QApplication::startDragDistance()) {
        StartDrag();
        // The move that starts the drag is consumed, so the view does not also start a selection
        // drag with it.
        return true;
    }
    return false;
}

void VoiceDragSource::StartDrag() {
    QMimeData* data = m_Provider(m_Pressed);
    // Cleared before the drag runs, so the moves that follow do not start a second drag.
    m_Pressed = QModelIndex();
    if (!data) {
        return;
    }
    auto* drag = new QDrag(m_View);
    drag->setMimeData(data);
    // Offers copy or move and defaults to copy; the result of the drag is not used.
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}
