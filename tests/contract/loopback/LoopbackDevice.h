#pragma once

// clang-format off
#include <windows.h>
#include <mmsystem.h>
// clang-format on

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "midi/virtual/VirtualInstrument.h"

// One MIDI output and one MIDI input device cabled to the virtual instrument, answering the
// multimedia MIDI functions as a device driver would: a long message is done once its bytes have
// had their time on the cable, the instrument's replies fill the queued input buffers, and short
// messages reach the instrument and come back on the input as from a MIDI thru. Callbacks come on
// the device's own thread, or on the caller's for open, close, stop and reset.
class LoopbackDevice {
public:
    static constexpr const char* kName = "Sonavist Loopback";

    static LoopbackDevice& Get();

    // Present again, with an instrument that has received nothing.
    void PlugIn();
    // Gone: what is on its way is given back unsent, and sending fails from now on.
    void Unplug();
    std::vector<std::vector<uint8_t>> Received() const;

    UINT Count() const;
    MMRESULT Caps(UINT_PTR id, char (&name)[MAXPNAMELEN]) const;

    MMRESULT OutOpen(HMIDIOUT* handle, UINT id, DWORD_PTR callback, DWORD_PTR instance,
                     DWORD flags);
    MMRESULT OutShort(HMIDIOUT handle, DWORD packed);
    MMRESULT OutLong(HMIDIOUT handle, MIDIHDR* header, UINT size);
    MMRESULT OutReset(HMIDIOUT handle);
    MMRESULT OutClose(HMIDIOUT handle);

    MMRESULT InOpen(HMIDIIN* handle, UINT id, DWORD_PTR callback, DWORD_PTR instance, DWORD flags);
    MMRESULT InAddBuffer(HMIDIIN handle, MIDIHDR* header, UINT size);
    MMRESULT InStart(HMIDIIN handle);
    MMRESULT InStop(HMIDIIN handle);
    MMRESULT InReset(HMIDIIN handle);
    MMRESULT InClose(HMIDIIN handle);

    // Preparing is the same both ways and needs no device, as in the system's own library.
    static MMRESULT Prepare(MIDIHDR* header, UINT size);
    static MMRESULT Unprepare(MIDIHDR* header, UINT size);

private:
    using Clock = std::chrono::steady_clock;
    using Callback = void(CALLBACK*)(HANDLE, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR);

    // One open end: its callback and instance value.
    struct Client {
        bool open = false;
        Callback callback = nullptr;
        DWORD_PTR instance = 0;
    };
    // Bytes on a cable, in the order sent, each message there once its last byte is; a long
    // message to the instrument carries the header to give back.
    struct Message {
        Clock::time_point arrives;
        std::vector<uint8_t> bytes;
        MIDIHDR* header = nullptr;
    };
    using Cable = std::deque<Message>;

    LoopbackDevice();
    // Opens `client`'s end, which `handle` then names, and tells it with `message`.
    template <typename Handle>
    MMRESULT Open(Handle* handle, Client& client, UINT id, DWORD_PTR callback, DWORD_PTR instance,
                  DWORD flags, UINT message);
    void Tell(const Client& client, HANDLE handle, UINT message, DWORD_PTR param1,
              DWORD_PTR param2) const;
    static void Send(Cable& cable, std::vector<uint8_t> bytes, MIDIHDR* header = nullptr);
    void Run();
    // The first message due on either cable, taken off it; false when none is due yet.
    bool TakeDue(Message& message, bool& toInstrument);
    void Carry(Message& message, bool toInstrument);
    // A header the caller may queue: valid, prepared and not queued already.
    static MMRESULT Usable(const MIDIHDR* header, UINT size);
    void GiveBackAll();
    void GiveBack(MIDIHDR* header);
    void Deliver(const std::vector<uint8_t>& bytes);
    void ReturnFront();
    DWORD_PTR Elapsed() const;

    HMIDIOUT OutHandle() const { return reinterpret_cast<HMIDIOUT>(const_cast<Client*>(&m_Out)); }
    HMIDIIN InHandle() const { return reinterpret_cast<HMIDIIN>(const_cast<Client*>(&m_In)); }
    bool IsOpen(HMIDIOUT handle) const { return m_Out.open && handle == OutHandle(); }
    bool IsOpen(HMIDIIN handle) const { return m_In.open && handle == InHandle(); }

    // Runs `step` with the device locked, when `handle` names an open end.
    template <typename Handle, typename Step>
    MMRESULT On(Handle handle, Step&& step) {
        std::lock_guard lock(m_Mutex);
        return IsOpen(handle) ? step() : MMSYSERR_INVALHANDLE;
    }

    // Recursive: a callback may send again, as the system allows.
    mutable std::recursive_mutex m_Mutex;
    std::condition_variable_any m_Changed;
    VirtualInstrument m_Instrument;
    bool m_Plugged = true;
    Client m_Out;
    Client m_In;
    Cable m_ToInstrument;
    Cable m_FromInstrument;
    std::deque<MIDIHDR*> m_Buffers;
    bool m_Started = false;
    Clock::time_point m_StartedAt;
};
