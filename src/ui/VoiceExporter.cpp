/*
 * Offers the voice list's two export entries and carries an export through. An entry collects one
 * voice or the whole bank into a VoiceExport. A save dialog asks for the file, the name's ending
 * picks the format, and AtomicFile::Replace writes the bytes. The status line then reports the
 * tally, and every failure goes through Warn, to the status line and a message box.
 */
#include "VoiceExporter.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>

#include "StatusTexts.h"
#include "platform/AtomicFile.h"
#include "voice/VoiceExport.h"
#include "voice/VoiceSource.h"

namespace {

const QString kSysexFilter = QStringLiteral("System Exclusive (*.syx)");
const QString kMidiFilter = QStringLiteral("Standard MIDI File (*.mid)");

}  // namespace

void VoiceExporter::AddActions(QMenu& menu, const VoiceSource& bank, const QString& bankPath,
                               const QString& row) {
    const QFileInfo file(bankPath);
    // completeBaseName drops only the last suffix: "/x/Piano.s1v" gives "/x/Piano", and slot
    // I1-001 then suggests "/x/Piano-I1-001.syx".
    const QString stem = file.absolutePath() + QLatin1Char('/') + file.completeBaseName();
    const int voice = bank.VoiceOfRow(row.toLatin1().toStdString());
    QAction* one =
        menu.addAction(QStringLiteral("Export &Voice..."), [exporter = *this, &bank, voice, stem] {
            VoiceExport dumps;
            dumps.Add(bank, voice);
            const QString slot = QString::fromStdString(bank.SlotText(voice));
            exporter.Export(dumps, QStringLiteral("Export Voice"), stem + QLatin1Char('-') + slot);
        });
    // A row that matches no voice leaves the entry disabled.
    one->setEnabled(voice >= 0);
    QAction* all =
        menu.addAction(QStringLiteral("Export &Bank..."), [exporter = *this, &bank, stem] {
            VoiceExport dumps;
            dumps.AddBank(bank);
            exporter.Export(dumps, QStringLiteral("Export Bank"), stem);
        });
    all->setEnabled(!bankPath.isEmpty());
}

void VoiceExporter::Export(const VoiceExport& dumps, const QString& caption,
                           const QString& suggested) const {
    if (dumps.Dumps().empty()) {
        // Nothing to write: the first skip's reason, such as the drum refusal, says why.
        Warn(QString::fromLatin1(dumps.Skips().front().reason));
        return;
    }
    const QString name = AskFileName(caption, suggested);
    if (name.isEmpty()) {
        return;
    }
    // The name's ending, as typed or completed by the default suffix, picks .syx or .mid; any
    // other ending is refused.
    const auto format = VoiceExport::FormatOfName(QFile::encodeName(name).toStdString());
    if (!format) {
        Warn(QStringLiteral("Choose a file name ending in .syx or .mid."));
        return;
    }
    const std::vector<uint8_t> bytes = dumps.FileBytes(*format);
    if (!AtomicFile::Replace(QFile::encodeName(name).toStdString(), bytes.data(), bytes.size())) {
        Warn(QStringLiteral("Cannot write %1").arg(name));
        return;
    }
    m_Status->setText(StatusTexts::Exported(dumps, name));
}

QString VoiceExporter::AskFileName(const QString& caption, const QString& suggested) const {
    QFileDialog dialog(m_Parent, caption, suggested + QStringLiteral(".syx"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters({kSysexFilter, kMidiFilter});
    dialog.setDefaultSuffix(QStringLiteral("syx"));
    // A name typed without an ending takes the one of the type chosen.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& f) {
        dialog.setDefaultSuffix(f == kMidiFilter ? QStringLiteral("mid") : QStringLiteral("syx"));
    });
    // Cancelling, or accepting with no file, gives an empty name and Export stops.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().front();
}

void VoiceExporter::Warn(const QString& text) const {
    m_Status->setText(text);
    QMessageBox::warning(m_Parent, QStringLiteral("Sonavist"), text);
}
