/*
 * Runs a modeless dialog that listens on one MIDI input while it is open. A timer polls the
 * receiver. Each message passed to OnMessage is added to a byte buffer kept for Save As, a voice
 * dump also becomes a row of the list, and other messages and cut-off messages are only counted.
 * Double-clicking a row sends that voice. The Close button and Escape reach done, which asks once
 * about unsaved voices and then stops the timer and closes the input.
 */
#include "ReceiveVoicesDlg.h"

#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/AtomicFile.h"
#include "ui/Tagged.h"
#include "ui/WarningGuard.h"
#include "voice/EX5Patch.h"

namespace {

constexpr int kListening = 1300;
constexpr int kReceived = 1301;
constexpr int kCounts = 1302;
constexpr int kSaveAs = 1303;
constexpr int kClose = 1304;
// What arrives is taken this often; the bytes wait in the input's buffers meanwhile.
constexpr int kTickMs = 20;
const QString kTitle = QStringLiteral("Receive Voices");

}  // namespace

ReceiveVoicesDlg::ReceiveVoicesDlg(QWidget* parent, int32_t midiIn, const QString& deviceName,
                                   Send send)
    : QDialog(parent),
      m_Send(std::move(send)),
      m_List(Tagged(new QListWidget(this), kReceived)),
      m_Counts(Tagged(new QLabel(this), kCounts)) {
    setWindowTitle(kTitle);
    setModal(false);
    auto* saveAs = Tagged(new QPushButton(QStringLiteral("&Save As..."), this), kSaveAs);
    auto* close = Tagged(new QPushButton(QStringLiteral("Close"), this), kClose);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(saveAs);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        Tagged(new QLabel(QStringLiteral("Listening on %1").arg(deviceName), this), kListening));
    layout->addWidget(m_List);
    layout->addWidget(m_Counts);
    layout->addLayout(buttons);
    connect(saveAs, &QPushButton::clicked, this, [this] { SaveAs(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_List, &QListWidget::itemDoubleClicked, this,
            [this](const QListWidgetItem* item) { SendRow(item); });
    // The timer polls the receiver; the constructor starts it only after the input is open.
    connect(&m_Timer, &QTimer::timeout, this, [this] { OnTick(); });
    ShowCounts();
    // If opening the input raises, the constructor raises before the timer starts.
    m_Receiver.Open(midiIn);
    m_Timer.start(kTickMs);
}

ReceiveVoicesDlg::~ReceiveVoicesDlg() = default;

void ReceiveVoicesDlg::done(int result) {
    // A refused close returns early, so the dialog stays open and the timer keeps running.
    if (!MayClose()) {
        return;
    }
    m_Timer.stop();
    // A failure to close the input shows a warning, but the dialog still closes.
    WarningGuard::Run(this, [this] { m_Receiver.Close(); });
    QDialog::done(result);
}

void ReceiveVoicesDlg::OnTick() {
    WarningGuard::Run(this, [this] {
        // The counts are redrawn only when Take reports true.
        if (!m_Receiver.Take(0)) {
            return;
        }
        ShowCounts();
    });
}

void ReceiveVoicesDlg::OnMessage(std::span<const uint8_t> message) {
    // Every message is kept, voice or not, so the saved file holds all that arrived except the
    // cut-off messages.
    m_Bytes.insert(m_Bytes.end(), message.begin(), message.end());
    const int voice = m_Voices.Add(message);
    // A negative result from Add counts the message as other.
    if (voice < 0) {
        ++m_Others;
        return;
    }
    const std::string row = m_Voices.VoiceRow(voice);
    // Latin-1 turns each byte into one character, so SendRow's toLatin1 gets the same row bytes
    // back.
    m_List->addItem(QString::fromLatin1(row.data(), qsizetype(row.size())));
    // Only a voice marks the dialog unsaved; other messages alone never bring up the question on
    // close.
    m_Unsaved = true;
}

void ReceiveVoicesDlg::OnCutOff(std::span<const uint8_t>) {
    ++m_CutOff;
}

void ReceiveVoicesDlg::ShowCounts() {
    QString text = QStringLiteral("Other messages: %1").arg(m_Others);
    // The cut-off count is shown only once at least one message was cut off, for example "Other
    // messages: 2; cut off, not kept: 1".
    if (m_CutOff > 0) {
        text += QStringLiteral("; cut off, not kept: %1").arg(m_CutOff);
    }
    m_Counts->setText(text);
}

void ReceiveVoicesDlg::SendRow(const QListWidgetItem* item) {
    WarningGuard::Run(this, [this, item] {
        std::unique_ptr<EX5Patch> patch =
            m_Voices.PatchForRow(item->text().toLatin1().toStdString());
        if (!patch) {
            Warn(QString::fromLatin1(VoiceSource::kNoDrumsText));
            return;
        }
        m_Send(std::move(patch));
    });
}

void ReceiveVoicesDlg::SaveAs() {
    QFileDialog dialog(this, QStringLiteral("Save Received Voices"),
                       QStringLiteral("received.syx"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilter(QStringLiteral("System Exclusive (*.syx)"));
    dialog.setDefaultSuffix(QStringLiteral("syx"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return;
    }
    const QString name = dialog.selectedFiles().front();
    // The whole buffer is written as one file, the messages in the order they arrived.
    if (!AtomicFile::Replace(QFile::encodeName(name).toStdString(), m_Bytes.data(),
                             m_Bytes.size())) {
        // On failure the unsaved flag stays set, so closing still asks.
        Warn(QStringLiteral("Cannot write %1").arg(name));
        return;
    }
    m_Unsaved = false;
}

// Asked once: a user who chose to discard is not asked again by the close that follows.
bool ReceiveVoicesDlg::MayClose() {
    // An empty buffer of voices or an earlier "Yes" lets the close go ahead without asking.
    if (!m_Unsaved || m_Discard) {
        return true;
    }
    m_Discard = QMessageBox::question(
                    this, kTitle, QStringLiteral("Close without saving the received voices?"),
                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
    // Only Yes is remembered; No leaves the flag false, so the next close asks again.
    return m_Discard;
}

void ReceiveVoicesDlg::Warn(const QString& text) {
    QMessageBox::warning(this, QStringLiteral("Sonavist"), text);
}
