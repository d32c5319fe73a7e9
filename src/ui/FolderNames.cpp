/*
 * Lists a folder's entries by their raw bytes, each paired with a readable text: Listed keeps
 * either the subfolders or the voice files, and Folders and Banks are its two modes.
 */
#include "FolderNames.h"

#include <QStringDecoder>
#include <algorithm>

#include "platform/FolderEntries.h"
#include "voice/VoiceDumpFile.h"

QString FolderNames::Readable(const QByteArray& name) {
    // Stateless, so each name is decoded alone; any invalid sequence sends the whole name to
    // Latin-1.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(name);
    return utf8.hasError() ? QString::fromLatin1(name) : text;
}

QList<FolderNames::Name> FolderNames::Listed(const QByteArray& folder, bool foldersOnly) {
    QList<Name> names;
    for (const FolderEntries::Entry& entry : FolderEntries::List(folder.toStdString())) {
        QByteArray bytes = QByteArray::fromStdString(entry.name);
        const bool voices =
            bytes.toLower().endsWith(".s1v") || VoiceDumpFile::IsDumpFileName(entry.name);
        if (foldersOnly ? entry.folder : voices) {
            QString text = Readable(bytes);
            names.append({std::move(bytes), std::move(text)});
        }
    }
    std::sort(names.begin(), names.end(), [](const Name& left, const Name& right) {
        const int order = left.text.compare(right.text, Qt::CaseInsensitive);
        // Names equal with case set aside fall back to byte order, e.g. "Bank" before "bank", so
        // equal-looking names always come out in one order.
        return order != 0 ? order < 0 : left.bytes < right.bytes;
    });
    return names;
}

QList<FolderNames::Name> FolderNames::Folders(const QByteArray& folder) {
    return Listed(folder, true);
}

QList<FolderNames::Name> FolderNames::Banks(const QByteArray& folder) {
    return Listed(folder, false);
}
