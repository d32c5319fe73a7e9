#pragma once

#include <QString>

class QLabel;
class QMenu;
class QWidget;
class VoiceSource;
class VoiceExport;

// The voice list's "Export Voice..." and "Export Bank...": the bulk dumps into a .syx or .mid
// file named in a save dialog; what goes wrong is shown in a warning box, and what was done in
// the status line.
class VoiceExporter {
public:
    VoiceExporter(QWidget* parent, QLabel* status) : m_Parent(parent), m_Status(status) {}

    // bankPath names the bank or file of dumps shown; row is the voice row clicked, empty for
    // none. The actions keep a copy of the exporter and the voices by reference: run the menu
    // before they change.
    void AddActions(QMenu& menu, const VoiceSource& bank, const QString& bankPath,
                    const QString& row);

private:
    void Export(const VoiceExport& dumps, const QString& caption, const QString& suggested) const;
    QString AskFileName(const QString& caption, const QString& suggested) const;
    void Warn(const QString& text) const;

    QWidget* m_Parent;
    QLabel* m_Status;
};
