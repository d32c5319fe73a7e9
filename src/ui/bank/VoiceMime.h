#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

class QMimeData;

// A voice dragged or copied out of a list: the bank file it is in (the file system's bytes) and
// its slot, 0 to 255. Every list of voices gives the same format, so a Bank window takes a voice
// from any of them. `edited` marks a voice of a Bank window, which is meant as that window shows
// it rather than as the file holds it.
struct VoiceMime {
    static constexpr const char* kFormat = "application/x-sonavist-voice";

    QByteArray bank;
    int voice = -1;
    bool edited = false;

    // The data for a drag or the clipboard; the row text goes along as plain text.
    QMimeData* Data(const QString& text) const;
    // The voice the data carries, or none when it carries none or is malformed.
    static std::optional<VoiceMime> Of(const QMimeData* data);
};
