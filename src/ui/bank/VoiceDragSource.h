#pragma once

#include <QObject>
#include <QPersistentModelIndex>
#include <QPoint>
#include <functional>

class QAbstractItemView;
class QWidget;
class QMimeData;

// Makes the voices of a list draggable and copyable (Ctrl+C) as VoiceMime data: pressing on a row
// and moving starts a drag, the copy puts the current row on the clipboard. The list keeps its
// own clicks, double-clicks and keys.
class VoiceDragSource : public QObject {
public:
    // The data for a row, or none when the row is no voice.
    using Provider = std::function<QMimeData*(const QModelIndex&)>;

    // Watches the view, and goes with it.
    static void Attach(QAbstractItemView* view, Provider provider);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    VoiceDragSource(QAbstractItemView* view, Provider provider);
    void StartDrag();

    QAbstractItemView* m_View;
    // Kept apart: the view's destruction still sends the viewport events, when the view can no
    // longer be asked for it.
    QWidget* m_Viewport;
    Provider m_Provider;
    QPoint m_PressedAt;
    QPersistentModelIndex m_Pressed;
};
