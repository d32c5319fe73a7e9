#include "VoiceMime.h"

#include <QDataStream>
#include <QIODevice>
#include <QMimeData>

#include "voice/VoiceBank.h"
#include "voice/VoiceDumpFile.h"

QMimeData* VoiceMime::Data(const QString& text) const {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << bank << qint32(voice) << edited << dump;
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
    qint32 voice = -1;
    in >> mime.bank >> voice >> mime.edited >> mime.dump;
    const int voices = VoiceDumpFile::IsDumpFileName(mime.bank.toStdString())
                           ? VoiceDumpFile::kMaxVoices
                           : VoiceBank::kVoiceCount;
    // Either a voice of a file or a dump, never both.
    const bool inFile = !mime.bank.isEmpty() && mime.dump.isEmpty() && voice < voices;
    const bool dumped = mime.bank.isEmpty() && !mime.dump.isEmpty() && !mime.edited;
    if (in.status() != QDataStream::Ok || voice < 0 || !(inFile || dumped)) {
        return std::nullopt;
    }
    mime.voice = voice;
    return mime;
}
