#include "conversation/MessageReceiver.h"

#include <thread>

#include "midi/MidiSystem.h"
#include "voice/EXException.h"

namespace {

constexpr const char* kModule = "MessageReceiver.cpp";
// The MIDI System Exclusive start and end status bytes.
constexpr uint8_t kStart = 0xF0;
constexpr uint8_t kEnd = 0xF7;

void Check(MidiResult result, const char* format) {
    if (result != kMidiOk) {
        // __LINE__ here is Check's own line for every failure; the format text tells the failing
        // steps apart.
        EXException::RaiseCode(format, result, kModule, __LINE__);
    }
}

}  // namespace

MessageReceiver::MessageReceiver(Sink& sink)
    : m_Sink(sink), m_Buffers(std::make_unique<SysexMessage[]>(kBufferCount)) {}

MessageReceiver::~MessageReceiver() {
    // The sink may be gone with its owner's error; nothing is left to tell it.
    EXException::Catch([this] { Close(); }, [](const EXException*) {});
}

void MessageReceiver::Open(int32_t deviceIndex) {
    MidiDriver& driver = MidiSystem::Driver();
    // The object's address travels as the callback's instance value so the static Callback can
    // reach it.
    if (driver.InOpen(static_cast<uint32_t>(deviceIndex), m_Handle, &Callback,
                      reinterpret_cast<std::uintptr_t>(this)) != kMidiOk) {
        EXException::Raise("Cannot open MIDI device for input", kModule, __LINE__);
    }
    // Set before any buffer is queued, so Close, and with it the destructor, undoes a partly
    // finished open.
    m_IsOpen = true;
    for (int i = 0; i < kBufferCount; ++i) {
        Queue(m_Buffers[i]);
    }
    Check(driver.InStart(m_Handle), "Error 0x%X starting MIDI input device");
}

bool MessageReceiver::Take(uint32_t milliseconds) {
    // Reset before looking, so a buffer returned meanwhile sets it again.
    m_Returned.Reset();
    if (Drain(true)) {
        return true;
    }
    // A time-out gives false. After the event, the drain decides, since the returned buffer may
    // hold no bytes.
    return m_Returned.Wait(milliseconds) && Drain(true);
}

void MessageReceiver::Close() {
    if (!m_IsOpen) {
        return;
    }
    m_IsOpen = false;
    MidiDriver& driver = MidiSystem::Driver();
    // A failed stop or reset leaves buffers with the driver; the unprepare below waits for them.
    static_cast<void>(driver.InStop(m_Handle));
    static_cast<void>(driver.InReset(m_Handle));
    // Hands on bytes already returned, without giving the buffers back to the driver.
    Drain(false);
    for (int i = 0; i < kBufferCount; ++i) {
        Release(m_Buffers[i]);
    }
    if (!m_Open.empty()) {
        m_Sink.OnCutOff(m_Open);
        m_Open.clear();
    }
    Check(driver.InClose(m_Handle), "Error 0x%X closing MIDI input device");
    m_Handle = 0;
}

void MessageReceiver::Callback(MidiHandle, uint32_t message, std::uintptr_t instance,
                               std::uintptr_t, std::uintptr_t) {
    // Runs on the driver's thread and only wakes the waiting caller; all buffer handling stays on
    // the caller's thread.
    if (message == kMimLongData && instance) {
        reinterpret_cast<MessageReceiver*>(instance)->m_Returned.Set();
    }
}

bool MessageReceiver::Drain(bool requeue) {
    bool any = false;
    for (int seen = 0; seen < kBufferCount; ++seen) {
        SysexMessage& buffer = m_Buffers[m_Next];
        const uint32_t flags = buffer.GetHeader()->flags.load();
        // Stops at the first buffer not yet returned, keeping arrival order. If buffer 5 is back
        // but buffer 4 is not, nothing past 4 is taken.
        if (!(flags & MidiHeader::kDone) || (flags & MidiHeader::kInQueue)) {
            break;
        }
        // The bytes are copied out first, so the buffer can be released and queued again before
        // they are parsed.
        std::vector<uint8_t> bytes(static_cast<size_t>(buffer.GetCapacity()));
        bytes.resize(static_cast<size_t>(buffer.CopyReceived(bytes.data(), buffer.GetCapacity())));
        Release(buffer);
        if (requeue) {
            Queue(buffer);
        }
        // Ring index: after buffer 135 the next looked at is 0.
        m_Next = (m_Next + 1) % kBufferCount;
        Absorb(bytes);
        // Buffers handed back by a reset carry no bytes and do not count as arrivals.
        any = any || !bytes.empty();
    }
    return any;
}

void MessageReceiver::Queue(SysexMessage& buffer) {
    MidiDriver& driver = MidiSystem::Driver();
    Check(driver.InPrepare(m_Handle, buffer.GetHeader()), "Error 0x%X preparing MIDI input buffer");
    Check(driver.InAddBuffer(m_Handle, buffer.GetHeader()), "Error 0x%X adding MIDI input buffer");
}

void MessageReceiver::Release(SysexMessage& buffer) {
    MidiResult result = kMidiOk;
    // The driver holds a buffer only until the callback that returned it has itself returned.
    while ((result = MidiSystem::Driver().InUnprepare(m_Handle, buffer.GetHeader())) ==
           kMidiStillPlaying) {
        std::this_thread::yield();
    }
    Check(result, "Error 0x%X unpreparing MIDI input buffer");
    buffer.Clear();
}

void MessageReceiver::Absorb(std::span<const uint8_t> bytes) {
    for (const uint8_t byte : bytes) {
        // An F0 inside an open message ends that one as cut off, and the new message starts with
        // this byte.
        if (byte == kStart && !m_Open.empty()) {
            m_Sink.OnCutOff(m_Open);
            m_Open.clear();
        }
        // Bytes outside any message, such as between an F7 and the next F0, are dropped.
        if (m_Open.empty() && byte != kStart) {
            continue;
        }
        m_Open.push_back(byte);
        if (byte == kEnd) {
            m_Sink.OnMessage(m_Open);
            m_Open.clear();
        } else if (m_Open.size() >= kMaxMessage) {
            m_Sink.OnCutOff(m_Open);
            m_Open.clear();
        }
    }
}
