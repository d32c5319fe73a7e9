/*
 * Answers the multimedia MIDI calls for one output and one input wired to a virtual instrument.
 * Every handle call locks the recursive mutex through On and works on two cables, which are deques
 * of timed messages. A send puts bytes on the to-instrument cable with an arrival time based on
 * byte count. The detached thread started in the constructor runs Run, which carries whatever is
 * due into the instrument or the input buffers and otherwise sleeps until the next arrival or a
 * notify. Handles are the addresses of m_Out and m_In, so only one of each end can be open at a
 * time.
 */
#include "LoopbackDevice.h"

#include <algorithm>
#include <cstring>
#include <thread>

#include "midi/MidiShortMessage.h"

namespace {

// 10 bits a byte at 31,250 baud.
constexpr std::chrono::microseconds kByteTime{320};
// Deliver hands a buffer back as soon as this byte is written into it.
constexpr uint8_t kEndOfExclusive = 0xF7;

}  // namespace

LoopbackDevice& LoopbackDevice::Get() {
    // Never destroyed: its thread lives as long as the process.
    static LoopbackDevice* const device = new LoopbackDevice;
    return *device;
}

LoopbackDevice::LoopbackDevice() {
    // The thread captures `this`, which works because the device created in Get is never
    // destroyed.
    std::thread([this] { Run(); }).detach();
}

void LoopbackDevice::PlugIn() {
    std::lock_guard lock(m_Mutex);
    m_Plugged = true;
    m_Instrument.Reset();
}

void LoopbackDevice::Unplug() {
    std::lock_guard lock(m_Mutex);
    m_Plugged = false;
    // Replies in flight are dropped; GiveBackAll empties the outgoing cable, handing long messages
    // back with MOM_DONE and dropping short ones.
    m_FromInstrument.clear();
    GiveBackAll();
}

std::vector<std::vector<uint8_t>> LoopbackDevice::Received() const {
    return m_Instrument.ReceivedMessages();
}

UINT LoopbackDevice::Count() const {
    std::lock_guard lock(m_Mutex);
    // Unplugged, the count is 0, so id 0 gets MMSYSERR_BADDEVICEID from Caps and from Open.
    return m_Plugged ? 1 : 0;
}

MMRESULT LoopbackDevice::Caps(UINT_PTR id, char (&name)[MAXPNAMELEN]) const {
    if (id >= Count()) {
        return MMSYSERR_BADDEVICEID;
    }
    // Copies at most MAXPNAMELEN - 1 characters and leaves the last byte alone; FillCaps zeroes
    // the array beforehand.
    std::strncpy(name, kName, MAXPNAMELEN - 1);
    return MMSYSERR_NOERROR;
}

template <typename Handle>
MMRESULT LoopbackDevice::Open(Handle* handle, Client& client, UINT id, DWORD_PTR callback,
                              DWORD_PTR instance, DWORD flags, UINT message) {
    if (handle == nullptr) {
        return MMSYSERR_INVALPARAM;
    }
    std::lock_guard lock(m_Mutex);
    *handle = nullptr;
    // Count locks m_Mutex again, which the recursive mutex allows.
    if (id >= Count()) {
        return MMSYSERR_BADDEVICEID;
    }
    const DWORD kind = flags & CALLBACK_TYPEMASK;
    if (kind != CALLBACK_NULL && kind != CALLBACK_FUNCTION) {
        return MMSYSERR_INVALFLAG;  // windows, threads and events are not needed here
    }
    // A second open of the same end gets MMSYSERR_ALLOCATED.
    if (client.open) {
        return MMSYSERR_ALLOCATED;
    }
    // Only CALLBACK_FUNCTION stores a callback; with CALLBACK_NULL, Tell does nothing.
    client = {true, kind == CALLBACK_FUNCTION ? reinterpret_cast<Callback>(callback) : nullptr,
              instance};
    *handle = reinterpret_cast<Handle>(&client);
    // The open notice comes on the caller's thread, before the handle is returned.
    Tell(client, *handle, message, 0, 0);
    return MMSYSERR_NOERROR;
}

void LoopbackDevice::Tell(const Client& client, HANDLE handle, UINT message, DWORD_PTR param1,
                          DWORD_PTR param2) const {
    if (client.callback != nullptr) {
        client.callback(handle, message, client.instance, param1, param2);
    }
}

MMRESULT LoopbackDevice::OutOpen(HMIDIOUT* handle, UINT id, DWORD_PTR callback, DWORD_PTR instance,
                                 DWORD flags) {
    return Open(handle, m_Out, id, callback, instance, flags, MOM_OPEN);
}

MMRESULT LoopbackDevice::OutShort(HMIDIOUT handle, DWORD packed) {
    return On(handle, [&]() -> MMRESULT {
        if (!m_Plugged) {
            return MIDIERR_NODEVICE;
        }
        uint8_t bytes[3];
        // Unpack fills `bytes` and returns how many it wrote, which sets the end of the range.
        Send(m_ToInstrument, {bytes, bytes + MidiShortMessage::Unpack(packed, bytes)});
        // Wakes Run so that it recomputes how long to wait.
        m_Changed.notify_all();
        return MMSYSERR_NOERROR;
    });
}

MMRESULT LoopbackDevice::OutLong(HMIDIOUT handle, MIDIHDR* header, UINT size) {
    return On(handle, [&]() -> MMRESULT {
        const MMRESULT usable = Usable(header, size);
        if (usable != MMSYSERR_NOERROR) {
            return usable;
        }
        if (!m_Plugged) {
            return MIDIERR_NODEVICE;
        }
        // The header stays InQueue until Carry gives it back, so Unprepare answers
        // MIDIERR_STILLPLAYING in the meantime.
        header->dwFlags = (header->dwFlags & ~MHDR_DONE) | MHDR_INQUEUE;
        const auto* data = reinterpret_cast<const uint8_t*>(header->lpData);
        Send(m_ToInstrument, {data, data + header->dwBufferLength}, header);
        m_Changed.notify_all();
        return MMSYSERR_NOERROR;
    });
}

MMRESULT LoopbackDevice::OutReset(HMIDIOUT handle) {
    return On(handle, [&]() -> MMRESULT {
        GiveBackAll();
        return MMSYSERR_NOERROR;
    });
}

MMRESULT LoopbackDevice::OutClose(HMIDIOUT handle) {
    return On(handle, [&]() -> MMRESULT {
        // Only long messages block a close. Short messages stay on the cable and still reach the
        // instrument after the close.
        const bool held = std::any_of(m_ToInstrument.begin(), m_ToInstrument.end(),
                                      [](const Message& m) { return m.header != nullptr; });
        if (held) {
            return MIDIERR_STILLPLAYING;
        }
        // Told before m_Out is cleared, while its callback is still known.
        Tell(m_Out, OutHandle(), MOM_CLOSE, 0, 0);
        m_Out = {};
        return MMSYSERR_NOERROR;
    });
}

MMRESULT LoopbackDevice::InOpen(HMIDIIN* handle, UINT id, DWORD_PTR callback, DWORD_PTR instance,
                                DWORD flags) {
    return Open(handle, m_In, id, callback, instance, flags, MIM_OPEN);
}

MMRESULT LoopbackDevice::InAddBuffer(HMIDIIN handle, MIDIHDR* header, UINT size) {
    return On(handle, [&]() -> MMRESULT {
        const MMRESULT usable = Usable(header, size);
        if (usable != MMSYSERR_NOERROR) {
            return usable;
        }
        header->dwFlags = (header->dwFlags & ~MHDR_DONE) | MHDR_INQUEUE;
        // Filling by Deliver starts from the beginning of the buffer.
        header->dwBytesRecorded = 0;
        m_Buffers.push_back(header);
        return MMSYSERR_NOERROR;
    });
}

MMRESULT LoopbackDevice::InStart(HMIDIIN handle) {
    return On(handle, [&]() -> MMRESULT {
        // A repeated start keeps the first start time, so timestamps still count from it.
        if (!m_Started) {
            m_Started = true;
            m_StartedAt = Clock::now();
        }
        return MMSYSERR_NOERROR;
    });
}

MMRESULT LoopbackDevice::InStop(HMIDIIN handle) {
    return On(handle, [&]() -> MMRESULT {
        m_Started = false;
        // Only a partly filled front buffer is handed back on stop.
        if (!m_Buffers.empty() && m_Buffers.front()->dwBytesRecorded > 0) {
            ReturnFront();
        }
        return MMSYSERR_NOERROR;
    });
}

MMRESULT LoopbackDevice::InReset(HMIDIIN handle) {
    return On(handle, [&]() -> MMRESULT {
        m_Started = false;
        while (!m_Buffers.empty()) {
            // Every buffer is handed back with MIM_LONGDATA, empty or not.
            ReturnFront();
        }
        return MMSYSERR_NOERROR;
    });
}

MMRESULT LoopbackDevice::InClose(HMIDIIN handle) {
    return On(handle, [&]() -> MMRESULT {
        // Buffers must be handed back first, through InReset, or the close is refused.
        if (!m_Buffers.empty()) {
            return MIDIERR_STILLPLAYING;
        }
        m_Started = false;
        Tell(m_In, InHandle(), MIM_CLOSE, 0, 0);
        m_In = {};
        return MMSYSERR_NOERROR;
    });
}

MMRESULT LoopbackDevice::Usable(const MIDIHDR* header, UINT size) {
    if (header == nullptr || size < sizeof(MIDIHDR) || header->lpData == nullptr ||
        header->dwBufferLength == 0) {
        return MMSYSERR_INVALPARAM;
    }
    if ((header->dwFlags & MHDR_PREPARED) == 0) {
        return MIDIERR_UNPREPARED;
    }
    return (header->dwFlags & MHDR_INQUEUE) != 0 ? MIDIERR_STILLPLAYING : MMSYSERR_NOERROR;
}

MMRESULT LoopbackDevice::Prepare(MIDIHDR* header, UINT size) {
    if (header == nullptr || size < sizeof(MIDIHDR) || header->lpData == nullptr) {
        return MMSYSERR_INVALPARAM;
    }
    header->dwFlags |= MHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT LoopbackDevice::Unprepare(MIDIHDR* header, UINT size) {
    if (header == nullptr || size < sizeof(MIDIHDR)) {
        return MMSYSERR_INVALPARAM;
    }
    if ((header->dwFlags & MHDR_INQUEUE) != 0) {
        return MIDIERR_STILLPLAYING;
    }
    header->dwFlags &= ~MHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

void LoopbackDevice::Send(Cable& cable, std::vector<uint8_t> bytes, MIDIHDR* header) {
    // A message starts leaving once the previous one on its cable has arrived, or now if that is
    // later. Sent together, an 891-byte dump and then 3 bytes arrive 285,120 and 286,080 µs from
    // now.
    const auto from = cable.empty() ? Clock::now() : std::max(Clock::now(), cable.back().arrives);
    const auto arrives = from + kByteTime * static_cast<int64_t>(bytes.size());
    cable.push_back({arrives, std::move(bytes), header});
}

void LoopbackDevice::Run() {
    // The lock is held for the whole loop, except while wait_until releases it.
    std::unique_lock lock(m_Mutex);
    for (;;) {
        Message message;
        bool toInstrument = false;
        if (TakeDue(message, toInstrument)) {
            // Carry runs with the lock held, so callbacks come on this thread and may call back in
            // through the recursive mutex.
            Carry(message, toInstrument);
            continue;
        }
        const Cable* const cables[] = {&m_ToInstrument, &m_FromInstrument};
        auto next = Clock::time_point::max();
        for (const Cable* cable : cables) {
            // Checking only the fronts is enough, because arrival times on a cable never decrease.
            // With both cables empty, `next` stays at max and only a notify wakes the loop.
            next = cable->empty() ? next : std::min(next, cable->front().arrives);
        }
        m_Changed.wait_until(lock, next);
    }
}

bool LoopbackDevice::TakeDue(Message& message, bool& toInstrument) {
    const auto now = Clock::now();
    // The to-instrument cable is checked first.
    for (Cable* cable : {&m_ToInstrument, &m_FromInstrument}) {
        if (!cable->empty() && cable->front().arrives <= now) {
            message = std::move(cable->front());
            cable->pop_front();
            toInstrument = cable == &m_ToInstrument;
            return true;
        }
    }
    return false;
}

void LoopbackDevice::Carry(Message& message, bool toInstrument) {
    if (!toInstrument) {
        Deliver(message.bytes);
        return;
    }
    // The instrument receives every message, long or short.
    auto outcome = m_Instrument.Receive(message.bytes.data(), message.bytes.size());
    // A long message's header goes back with MOM_DONE. A short one echoes as MIM_DATA only while
    // input is open and started.
    if (message.header != nullptr) {
        GiveBack(message.header);
    } else if (m_In.open && m_Started) {
        const uint32_t packed = MidiShortMessage::Pack(message.bytes.data(), message.bytes.size());
        Tell(m_In, InHandle(), MIM_DATA, packed, Elapsed());
    }
    if (!outcome.reply.empty()) {
        // A reply takes its own byte time on the return cable.
        Send(m_FromInstrument, std::move(outcome.reply));
    }
}

void LoopbackDevice::GiveBackAll() {
    for (; !m_ToInstrument.empty(); m_ToInstrument.pop_front()) {
        // A short message has a null header, which GiveBack ignores.
        GiveBack(m_ToInstrument.front().header);
    }
}

void LoopbackDevice::GiveBack(MIDIHDR* header) {
    if (header != nullptr) {
        header->dwFlags = (header->dwFlags & ~MHDR_INQUEUE) | MHDR_DONE;
        Tell(m_Out, OutHandle(), MOM_DONE, reinterpret_cast<DWORD_PTR>(header), 0);
    }
}

// As a byte-stream driver fills buffers: a buffer goes back when full or at the end of a
// message; what finds no buffer is lost.
void LoopbackDevice::Deliver(const std::vector<uint8_t>& bytes) {
    // With input closed or stopped, incoming bytes are dropped.
    if (!m_In.open || !m_Started) {
        return;
    }
    for (const uint8_t byte : bytes) {
        if (m_Buffers.empty()) {
            return;
        }
        MIDIHDR* header = m_Buffers.front();
        header->lpData[header->dwBytesRecorded++] = static_cast<char>(byte);
        // With 8-byte buffers, a 15-byte reply ending in 0xF7 fills and returns the first buffer
        // after 8 bytes and the second on the 0xF7; with only one buffer queued, the last 7 bytes
        // are lost.
        if (header->dwBytesRecorded == header->dwBufferLength || byte == kEndOfExclusive) {
            ReturnFront();
        }
    }
}

void LoopbackDevice::ReturnFront() {
    // Callers check first that m_Buffers is not empty.
    MIDIHDR* header = m_Buffers.front();
    m_Buffers.pop_front();
    header->dwFlags = (header->dwFlags & ~MHDR_INQUEUE) | MHDR_DONE;
    Tell(m_In, InHandle(), MIM_LONGDATA, reinterpret_cast<DWORD_PTR>(header), Elapsed());
}

DWORD_PTR LoopbackDevice::Elapsed() const {
    // Counts in milliseconds from the first InStart.
    const auto elapsed = Clock::now() - m_StartedAt;
    return static_cast<DWORD_PTR>(
        std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}
