#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "midi/MidiDriver.h"
#include "midi/SysexMessage.h"
#include "platform/Event.h"

// Listens on one MIDI input for System Exclusive messages of any length, for as long as the
// caller likes: the input's buffers go back to the driver as soon as their bytes are taken, and
// each message is handed on whole, on the caller's thread, once its last byte is in. Errors are
// raised as EXException pointers from module "MessageReceiver.cpp".
class MessageReceiver {
public:
    class Sink {
    public:
        virtual ~Sink() = default;
        virtual void OnMessage(std::span<const uint8_t> message) = 0;
        // A message that stopped before its F7: a new one began, the input closed, or it grew
        // past kMaxMessage.
        virtual void OnCutOff(std::span<const uint8_t> partial) = 0;
    };

    // Enough queued buffers for a 64 KiB message arriving in one piece, and one more besides.
    static constexpr int kBufferCount = 136;
    static constexpr size_t kMaxMessage = 1 << 20;

    explicit MessageReceiver(Sink& sink);
    ~MessageReceiver();
    MessageReceiver(const MessageReceiver&) = delete;
    MessageReceiver& operator=(const MessageReceiver&) = delete;

    // Opens the input device and starts listening.
    void Open(int32_t deviceIndex);
    // Waits up to the given time for bytes and hands on the messages they end; true when bytes
    // came.
    bool Take(uint32_t milliseconds);
    // The bytes of a message begun and not yet ended, to show the progress of a long one.
    size_t OpenBytes() const { return m_Open.size(); }
    // Stops listening; what has arrived is handed on, an unfinished message reported cut off.
    void Close();

private:
    static void Callback(MidiHandle handle, uint32_t message, std::uintptr_t instance,
                         std::uintptr_t param1, std::uintptr_t param2);
    // Takes the buffers the driver has given back, in the order they were queued; true when any.
    bool Drain(bool requeue);
    void Queue(SysexMessage& buffer);
    void Release(SysexMessage& buffer);
    void Absorb(std::span<const uint8_t> bytes);

    Sink& m_Sink;
    std::unique_ptr<SysexMessage[]> m_Buffers;
    int m_Next = 0;
    MidiHandle m_Handle = 0;
    bool m_IsOpen = false;
    Event m_Returned;
    std::vector<uint8_t> m_Open;
};
