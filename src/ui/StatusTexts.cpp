/*
 * Builds the status line's sentences from a send record or an export's tally; each function reads
 * only its arguments and keeps no state.
 */
#include "StatusTexts.h"

#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cstring>

#include "conversation/EXParams.h"
#include "voice/VoiceBank.h"
#include "voice/VoiceExport.h"

namespace {

// "1 voice", "2 voices".
QString Counted(qsizetype count, const QString& one, const QString& many) {
    // A count of 1 takes the singular; every other count, 0 included, takes the plural.
    return QStringLiteral("%1 %2").arg(count).arg(count == 1 ? one : many);
}

}  // namespace

QString StatusTexts::VoiceOfRow(const QString& row) {
    const QStringList fields = row.split(QLatin1Char('\t'));
    // A row "code\tI1-001\tVelvet Grand" gives "I1-001 Velvet Grand"; a row with fewer than three
    // fields is returned whole, trimmed.
    return fields.size() < 3 ? row.trimmed()
                             : fields[1].trimmed() + QLatin1Char(' ') + fields[2].trimmed();
}

QString StatusTexts::Sent(const EXParams& record, const QString& voice, const QString& device) {
    // A recorded error line wins even when m_Result is 0; otherwise an m_Result of 0 means sent.
    if (record.m_ErrorLine[0] != '\0') {
        return QString::fromLocal8Bit(record.m_ErrorLine);
    }
    const QString sent = voice + QStringLiteral(" to ") + device;
    return record.m_Result == 0 ? QStringLiteral("Sent ") + sent
                                : QStringLiteral("Could not send ") + sent;
}

QString StatusTexts::Exported(const VoiceExport& dumps, const QString& file) {
    const auto& skips = dumps.Skips();
    const auto drums = std::count_if(skips.begin(), skips.end(), [](const VoiceExport::Skip& s) {
        // By text: the same refusal may come from any voice source's copy of it.
        return std::strcmp(s.reason, VoiceBank::kNoDrumsText) == 0;
    });
    // Every skip other than the drum refusal counts as a voice that could not be assembled. For
    // example, three skips, two of them drums, give "2 drum voices and 1 voice that could not be
    // assembled".
    const auto others = static_cast<qsizetype>(skips.size()) - drums;
    QStringList skipped;
    if (drums > 0) {
        skipped << Counted(drums, QStringLiteral("drum voice"), QStringLiteral("drum voices"));
    }
    if (others > 0) {
        skipped << Counted(others, QStringLiteral("voice that could not be assembled"),
                           QStringLiteral("voices that could not be assembled"));
    }
    QString text = QStringLiteral("Exported %1 to %2")
                       .arg(Counted(static_cast<qsizetype>(dumps.Dumps().size()),
                                    QStringLiteral("voice"), QStringLiteral("voices")),
                            QFileInfo(file).fileName());
    if (!skipped.isEmpty()) {
        text += QStringLiteral(" (%1 skipped)").arg(skipped.join(QStringLiteral(" and ")));
    }
    return text;
}
