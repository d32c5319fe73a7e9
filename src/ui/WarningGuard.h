#pragma once

#include <QString>
#include <functional>

class QWidget;

// Runs a handler of the window; an error it raises is shown in a warning box over the window and
// the window goes on.
class WarningGuard {
public:
    static void Run(QWidget* window, const std::function<void()>& handler);
    static void Warn(QWidget* window, const QString& text);
};
