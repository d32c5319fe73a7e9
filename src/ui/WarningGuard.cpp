/*
 * Runs a window's handler so that an error it raises ends in a warning box over that window
 * instead of leaving the handler's caller: an EXException as its formatted line, any
 * std::exception by its text.
 */
#include "WarningGuard.h"

#include <QMessageBox>
#include <exception>

#include "voice/EXException.h"

void WarningGuard::Run(QWidget* window, const std::function<void()>& handler) {
    try {
        EXException::Catch(handler, [window](const EXException* error) {
            // Kept as the text when the error callback is handed no exception object.
            char line[200] = "Out of memory.";
            if (error) {
                error->FormatLine(line, sizeof line);
            }
            Warn(window, QString::fromLocal8Bit(line).trimmed());
        });
    } catch (const std::exception& error) {
        Warn(window, QString::fromLocal8Bit(error.what()));
    }
}

void WarningGuard::Warn(QWidget* window, const QString& text) {
    QMessageBox::warning(window, QStringLiteral("Sonavist"), text);
}
