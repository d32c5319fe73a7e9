#pragma once

#include <QString>

class EXParams;
class VoiceExport;

// What the status line says a send or an export did.
class StatusTexts {
public:
    // "I1-001 Velvet Grand" for a voice list row (category code, slot and name between tabs).
    static QString VoiceOfRow(const QString& row);
    // "Sent I1-001 Velvet Grand to Sonavist Virtual EX5", or the job's first error line.
    static QString Sent(const EXParams& record, const QString& voice, const QString& device);
    // "Exported 126 voices to bank.syx (2 drum voices skipped)", naming the file without its
    // folder; the parenthesis only when voices were left out.
    static QString Exported(const VoiceExport& dumps, const QString& file);
};
