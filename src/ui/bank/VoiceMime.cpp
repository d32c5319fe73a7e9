/*
 * Writes a VoiceMime into its own MIME format with QDataStream, in the order bank, voice as
 * qint32, edited, and reads it back in the same order. Data that fails to read, names no bank or
 * gives a slot outside the bank yields no voice.
 */
#include "VoiceMime.h"

#include <QDataStream>
#include <QIODevice>
#include <QMimeData>

#include "voice/VoiceBank.h"

QMimeData* VoiceMime::Data(const QString& text) const {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << bank << qint32(voice) << edited;
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kFormat), bytes);
    data->setText(text);
    return data;
}

std::optional<VoiceMime> VoiceMime::Of(const QMimeData* data) {
    if (!data || !data->hasFormat(QString::fromLatin1(kFormat))) {
        return std::nullopt;
    }
    QDataStream in(data->data(QString::fromLatin1(kFormat)));
    VoiceMime mime;
    // Starts out of range, so a stream that stops before the slot is rejected.
    qint32 voice = -1;
    in >> mime.bank >> voice >> mime.edited;
    if (in.status() != QDataStream::Ok || voice < 0 || voice >= VoiceBank::kVoiceCount ||
        mime.bank.isEmpty()) {
        return std::nullopt;
    }
    mime.voice = voice;
    return mime;
}
