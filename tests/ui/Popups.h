#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <functional>

// What a user does in the menus and file dialogs the window opens, which run loops of their own:
// the step is set up before the click that opens them.
class Popups {
public:
    // Runs `step` on the next popup or modal window of type T once it shows, from the event loop.
    template <typename T>
    static void WhenShown(std::function<void(T*)> step) {
        auto* timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, timer, [timer, step] {
            T* widget = qobject_cast<T*>(QApplication::activePopupWidget());
            if (!widget) {
                widget = qobject_cast<T*>(QApplication::activeModalWidget());
            }
            if (widget && widget->isVisible()) {
                timer->deleteLater();
                timer->stop();
                step(widget);
            }
        });
        timer->start(5);
    }

    static void ClickAction(QMenu* menu, const QString& text) {
        for (QAction* action : menu->actions()) {
            if (action->text() == text) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                return;
            }
        }
        menu->close();
        QFAIL(qPrintable("no menu entry " + text));
    }

    static void TypeFileName(QFileDialog* dialog, const QString& path) {
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(edit);
        edit->clear();
        QTest::keyClicks(edit, path);
        // The dialog takes a name only once it has read its folder; until then Return does nothing.
        QTRY_VERIFY_WITH_TIMEOUT((QTest::keyClick(edit, Qt::Key_Return), !dialog->isVisible()),
                                 20000);
    }
};
