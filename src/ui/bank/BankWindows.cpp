/*
 * Keeps the open Bank windows and connects each one's hooks: take goes to Take, send goes to the
 * function given at construction, and saved is re-emitted as the Saved signal. Windows delete
 * themselves on close, so the list holds QPointers that become null; those entries are skipped and
 * pruned when another window opens.
 */
#include "BankWindows.h"

#include "BankWindow.h"
#include "VoiceMime.h"
#include "voice/CarriedVoice.h"
#include "voice/EX5Patch.h"
#include "voice/EXException.h"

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
    // A bank already open is only brought to the front, so each path has at most one window.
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
    // If the constructor raises while loading, the exception leaves Open before append, so nothing
    // is added.
    m_Windows.append(new BankWindow(m_Parent, path, std::move(hooks)));
}

bool BankWindows::CloseAll() {
    for (const QPointer<BankWindow>& window : m_Windows) {
        // Stops at the first window that stays open; any window before it in the list is already
        // closed.
        if (window && !window->close()) {
            return false;
        }
    }
    return true;
}

std::optional<CarriedVoice> BankWindows::Take(const VoiceMime& voice, QString& refusal) const {
    const char* reason = nullptr;
    std::optional<CarriedVoice> carried;
    // A voice from an open Bank window is read from that window's editor. If that window has since
    // closed, the file on disk is read.
    if (const BankWindow* window = voice.edited ? Find(voice.bank) : nullptr) {
        carried = CarriedVoice::OfSlot(window->Editor().Bank(), voice.voice, &reason);
    } else {
        VoiceBank bank;
        const bool loaded = EXException::Catch(
            [&] { bank.LoadBank(voice.bank.toStdString()); },
            [&](const EXException* error) {
                // Without an exception object, a fixed text stands in as the refusal.
                refusal = QString::fromLatin1(error ? error->m_Message : "Cannot read the bank");
            });
        if (!loaded) {
            // The refusal was already set by the catch handler above.
            return std::nullopt;
        }
        carried = CarriedVoice::OfSlot(bank, voice.voice, &reason);
    }
    if (!carried) {
        refusal = QString::fromLatin1(reason);
    }
    return carried;
}
