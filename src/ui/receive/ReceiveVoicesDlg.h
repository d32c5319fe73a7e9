#pragma once

#include <QDialog>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "conversation/MessageReceiver.h"
#include "voice/VoiceDumpFile.h"

class EX5Patch;
class QLabel;
class QListWidget;
class QListWidgetItem;

// "Receive Voices": listens on a MIDI In while it is open, beside the main window, and lists the
// voices as they arrive; a double-click sends one back, "Save As..." keeps every message as
// received in a .syx file. Closing it with voices not saved asks first. Other jobs go on using
// the same input meanwhile: each open of a device gets what arrives.
class ReceiveVoicesDlg : public QDialog, private MessageReceiver::Sink {
    Q_OBJECT
public:
    using Send = std::function<void(std::unique_ptr<EX5Patch>)>;

    // Raises, as opening any input does, when the device cannot be opened.
    ReceiveVoicesDlg(QWidget* parent, int32_t midiIn, const QString& deviceName, Send send);
    ~ReceiveVoicesDlg() override;

    void done(int result) override;

private:
    void OnMessage(std::span<const uint8_t> message) override;
    void OnCutOff(std::span<const uint8_t> partial) override;
    void OnTick();
    void ShowCounts();
    void SendRow(const QListWidgetItem* item);
    void SaveAs();
    bool MayClose();
    void Warn(const QString& text);

    Send m_Send;
    MessageReceiver m_Receiver{*this};
    VoiceDumpFile m_Voices;
    std::vector<uint8_t> m_Bytes;  // every message, as received
    int m_Others = 0;
    int m_CutOff = 0;
    bool m_Unsaved = false;
    bool m_Discard = false;
    QListWidget* m_List;
    QLabel* m_Counts;
    QTimer m_Timer;
};
