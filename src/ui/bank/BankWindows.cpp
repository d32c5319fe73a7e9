#include "BankWindows.h"

#include "BankWindow.h"
#include "VoiceMime.h"
#include "voice/CarriedVoice.h"
#include "voice/EX5Patch.h"
#include "voice/EXException.h"
#include "voice/VoiceDumpFile.h"
#include "voice/VoiceFile.h"

BankWindows::BankWindows(QWidget* parent, Send send)
    : QObject(parent), m_Parent(parent), m_Send(std::move(send)) {}

BankWindow* BankWindows::Find(const QByteArray& path) const {
    for (const QPointer<BankWindow>& window : m_Windows) {
        if (window && window->Path() == path) {
            return window;
        }
    }
    return nullptr;
}

void BankWindows::Open(const QByteArray& path) {
    if (BankWindow* open = Find(path)) {
        open->raise();
        open->activateWindow();
        return;
    }
    m_Windows.removeAll(nullptr);
    BankWindow::Hooks hooks{
        [this](const VoiceMime& voice, QString& refusal) { return Take(voice, refusal); },
        [this](std::unique_ptr<EX5Patch> patch) { m_Send(std::move(patch)); },
        [this](const QByteArray& saved) { emit Saved(saved); }};
    m_Windows.append(new BankWindow(m_Parent, path, std::move(hooks)));
}

bool BankWindows::CloseAll() {
    for (const QPointer<BankWindow>& window : m_Windows) {
        if (window && !window->close()) {
            return false;
        }
    }
    return true;
}

std::optional<CarriedVoice> BankWindows::Take(const VoiceMime& voice, QString& refusal) const {
    const char* reason = nullptr;
    std::optional<CarriedVoice> carried;
    if (const BankWindow* window = voice.edited ? Find(voice.bank) : nullptr) {
        carried = CarriedVoice::OfSlot(window->Editor().Bank(), voice.voice, &reason);
    } else {
        const std::unique_ptr<VoiceSource> source = Source(voice, refusal);
        if (!source) {
            return std::nullopt;
        }
        if (voice.voice >= source->VoiceCount()) {
            refusal = QStringLiteral("The file has no voice %1 any more.")
                          .arg(QString::fromStdString(source->SlotText(voice.voice)));
            return std::nullopt;
        }
        carried = CarriedVoice::OfSlot(*source, voice.voice, &reason);
    }
    if (!carried) {
        refusal = QString::fromLatin1(reason);
    }
    return carried;
}

// The file the voice is in, read now, or the voice's own dump as a file of one voice.
std::unique_ptr<VoiceSource> BankWindows::Source(const VoiceMime& voice, QString& refusal) {
    if (voice.bank.isEmpty()) {
        auto dumps = std::make_unique<VoiceDumpFile>();
        const auto bytes = reinterpret_cast<const uint8_t*>(voice.dump.constData());
        if (dumps->Add({bytes, size_t(voice.dump.size())}) < 0) {
            refusal = QStringLiteral("The voice dump is damaged.");
            return nullptr;
        }
        return dumps;
    }
    const std::string path = voice.bank.toStdString();
    std::unique_ptr<VoiceSource> source = VoiceFile::Make(path);
    const bool loaded = EXException::Catch(
        [&] { source->Load(path); },
        [&](const EXException* error) {
            refusal = QString::fromLatin1(error ? error->m_Message : "Cannot read the bank");
        });
    return loaded ? std::move(source) : nullptr;
}
