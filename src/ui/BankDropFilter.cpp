/*
 * Lets a window take a dropped folder or bank file. A drag is accepted only while it carries
 * exactly one local folder, an .s1v file or a file the dump-file name test admits. On the drop,
 * the callback gets the folder, plus the file name when a file was dropped.
 */
#include "BankDropFilter.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include "voice/VoiceDumpFile.h"

BankDropFilter::BankDropFilter(QWidget* window, Open open)
    : QObject(window), m_Open(std::move(open)) {
    // Without this the window gets no drag events for the filter to see.
    window->setAcceptDrops(true);
    window->installEventFilter(this);
}

bool BankDropFilter::Target(const QMimeData* data, QString& folder, QString& file) {
    if (!data->hasUrls() || data->urls().size() != 1 || !data->urls().front().isLocalFile()) {
        return false;
    }
    const QFileInfo info(data->urls().front().toLocalFile());
    if (info.isDir()) {
        folder = info.absoluteFilePath();
        file.clear();
    } else if (info.isFile() &&
               (info.suffix().compare(QStringLiteral("s1v"), Qt::CaseInsensitive) == 0 ||
                VoiceDumpFile::IsDumpFileName(info.fileName().toStdString()))) {
        folder = info.absolutePath();
        file = info.fileName();
    } else {
        return false;
    }
    // A root folder such as "/" already ends in a slash, so only other folders get one added.
    if (!folder.endsWith(QLatin1Char('/'))) {
        folder += QLatin1Char('/');
    }
    return true;
}

bool BankDropFilter::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) {
        return QObject::eventFilter(watched, event);
    }
    auto* drop = static_cast<QDropEvent*>(event);
    QString folder;
    QString file;
    if (!Target(drop->mimeData(), folder, file)) {
        drop->ignore();
        // Returning true for a refused drag as well keeps the window itself from handling any
        // drag.
        return true;
    }
    drop->acceptProposedAction();
    if (type == QEvent::Drop) {
        m_Open(folder, file);
    }
    return true;
}
