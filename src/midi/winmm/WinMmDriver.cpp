/*
 * Implements the MidiDriver interface over the multimedia MIDI functions. Each opened device
 * becomes an Output or Input record kept in a handle table; the record's address is the instance
 * value the system passes back to its callback. Every call looks the record up by handle and runs
 * one step on it. Long-message buffers go through the record's WinMmHeaders, which pairs each
 * caller header with a system header. The callback, on the system's thread, marks a buffer done
 * and, for inputs, forwards it to the caller's callback. Closing unprepares every buffer before
 * the device closes, and a record leaves its table only when closing succeeds.
 */
#include "midi/winmm/WinMmDriver.h"

#include <chrono>
#include <thread>

#include "midi/winmm/WinMmHeaders.h"

namespace {

// The longest message takes about 330 ms on a cable; a stalled device gets no more than this
// before closing takes its buffers back.
constexpr std::chrono::seconds kDrainLimit{2};

}  // namespace

struct WinMmDriver::Output {
    HMIDIOUT out = nullptr;
    WinMmHeaders<HMIDIOUT, midiOutPrepareHeader, midiOutUnprepareHeader> headers;

    MMRESULT Open(unsigned id) {
        // The record's own address goes to the system, so it must stay where it is while the
        // device is open; the table holds it by unique_ptr, which keeps the object in place.
        return midiOutOpen(&out, id, reinterpret_cast<DWORD_PTR>(&OnMessage),
                           reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION);
    }

    // On the system's thread: a long message has left.
    static void CALLBACK OnMessage(HMIDIOUT, UINT message, DWORD_PTR instance, DWORD_PTR param1,
                                   DWORD_PTR) {
        // Open and close notices are ignored; a finished output buffer needs no report beyond its
        // header state, so notify does nothing.
        if (message == MOM_DONE) {
            reinterpret_cast<Output*>(instance)->headers.Return(
                reinterpret_cast<const MIDIHDR*>(param1), [](MidiHeader*) {});
        }
    }

    // Lets what is still leaving finish, so closing never cuts a message short; past the limit
    // the system gives the buffers back unsent.
    MidiResult Close() {
        const auto limit = std::chrono::steady_clock::now() + kDrainLimit;
        // Polled every millisecond until nothing is queued or kDrainLimit has passed.
        while (headers.AnyQueued() && std::chrono::steady_clock::now() < limit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (headers.AnyQueued()) {
            // What the reset does not give back, the unprepare below reports.
            static_cast<void>(midiOutReset(out));
        }
        const MidiResult result = headers.UnprepareAll(out);
        // When unprepare fails, the device is not closed and the error is returned, so the generic
        // Close leaves the record in its table.
        return result != kMidiOk ? result : WinMmResult(midiOutClose(out));
    }
};

struct WinMmDriver::Input {
    Input(InCallback callback, std::uintptr_t instance) : callback(callback), instance(instance) {}

    const InCallback callback;
    const std::uintptr_t instance;
    HMIDIIN in = nullptr;
    WinMmHeaders<HMIDIIN, midiInPrepareHeader, midiInUnprepareHeader> headers;

    MMRESULT Open(unsigned id) {
        return midiInOpen(&in, id, reinterpret_cast<DWORD_PTR>(&OnMessage),
                          reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION);
    }

    // On the system's thread (or the caller's, for open, close and reset): the messages are ours
    // by number; a returned buffer is told as our header.
    static void CALLBACK OnMessage(HMIDIIN, UINT message, DWORD_PTR instance, DWORD_PTR param1,
                                   DWORD_PTR param2) {
        auto* input = reinterpret_cast<Input*>(instance);
        const auto handle = reinterpret_cast<MidiHandle>(input);
        if (message != MIM_LONGDATA && message != MIM_LONGERROR) {
            // Anything but a long buffer goes to the caller as the system sent it, with the
            // record's address as the handle.
            input->callback(handle, message, input->instance, param1, param2);
            return;
        }
        // The system's header pointer is replaced by the caller's, and the callback runs while
        // Return holds its lock, so an unprepare on another thread waits until it is done.
        input->headers.Return(reinterpret_cast<const MIDIHDR*>(param1), [&](MidiHeader* header) {
            input->callback(handle, message, input->instance,
                            reinterpret_cast<std::uintptr_t>(header), param2);
        });
    }

    // Buffers still queued keep the device open: the caller resets first.
    MidiResult Close() {
        if (headers.AnyQueued()) {
            // The record stays in its table, so the handle stays valid for a reset and another
            // close.
            return kMidiStillPlaying;
        }
        const MidiResult result = headers.UnprepareAll(in);
        return result != kMidiOk ? result : WinMmResult(midiInClose(in));
    }
};

WinMmDriver::WinMmDriver() {
    // Listed once here, so counts and names are ready before any caller refreshes.
    Refresh();
}

WinMmDriver::~WinMmDriver() {
    // The system must call no record of ours once it is gone; nobody is left to hear of a failure.
    m_Inputs.ForEach([](Input& input) {
        // Reset gives back every queued buffer, so the Close that follows does not stop at
        // kMidiStillPlaying.
        static_cast<void>(midiInReset(input.in));
        static_cast<void>(input.Close());
    });
    // An output's Close waits up to kDrainLimit for its buffers, then resets.
    m_Outputs.ForEach([](Output& output) { static_cast<void>(output.Close()); });
}

void WinMmDriver::Refresh() {
    m_OutDevices.Refresh();
    m_InDevices.Refresh();
}

template <typename Record, typename Step>
MidiResult WinMmDriver::On(MidiHandleTable<Record>& table, MidiHandle handle, Step&& step) {
    Record* record = table.Find(handle);
    return record == nullptr ? kMidiInvalidHandle : step(*record);
}

template <typename Record>
MidiResult WinMmDriver::Open(WinMmDevices& devices, MidiHandleTable<Record>& table, uint32_t index,
                             std::unique_ptr<Record> record, MidiHandle& handle) {
    // Resolved against the system's current listing; a device that has gone since the last refresh
    // gives kMidiBadDeviceId.
    const std::optional<unsigned> id = devices.Id(index);
    if (!id) {
        return kMidiBadDeviceId;
    }
    // Opened before it enters the table: on failure the record is destroyed with its unique_ptr
    // and no handle is issued.
    const MMRESULT result = record->Open(*id);
    if (result != MMSYSERR_NOERROR) {
        return WinMmResult(result);
    }
    handle = table.Add(std::move(record));
    return kMidiOk;
}

template <typename Record>
MidiResult WinMmDriver::Close(MidiHandleTable<Record>& table, MidiHandle handle) {
    const MidiResult result = On(table, handle, [](Record& record) { return record.Close(); });
    // A failed close keeps the record and its handle, so the caller can retry.
    if (result == kMidiOk) {
        table.Remove(handle);
    }
    return result;
}

MidiResult WinMmDriver::OutOpen(uint32_t index, MidiHandle& handle) {
    return Open(m_OutDevices, m_Outputs, index, std::make_unique<Output>(), handle);
}

MidiResult WinMmDriver::OutShortMsg(MidiHandle handle, uint32_t packed) {
    return On(m_Outputs, handle,
              [&](Output& o) { return WinMmResult(midiOutShortMsg(o.out, packed)); });
}

MidiResult WinMmDriver::OutPrepare(MidiHandle handle, MidiHeader* header) {
    return On(m_Outputs, handle, [&](Output& o) { return o.headers.Prepare(o.out, header); });
}

MidiResult WinMmDriver::OutLongMsg(MidiHandle handle, MidiHeader* header) {
    return On(m_Outputs, handle, [&](Output& o) {
        // Hand marks the header queued before the system sees it and finishes it again if
        // midiOutLongMsg refuses it.
        return o.headers.Hand(header, [&](MIDIHDR* native) {
            return midiOutLongMsg(o.out, native, sizeof(MIDIHDR));
        });
    });
}

MidiResult WinMmDriver::OutUnprepare(MidiHandle handle, MidiHeader* header) {
    return On(m_Outputs, handle, [&](Output& o) { return o.headers.Unprepare(o.out, header); });
}

MidiResult WinMmDriver::OutClose(MidiHandle handle) {
    return Close(m_Outputs, handle);
}

MidiResult WinMmDriver::InOpen(uint32_t index, MidiHandle& handle, InCallback callback,
                               std::uintptr_t instance) {
    // Checked up front, since Input::OnMessage calls the callback without checking it.
    if (callback == nullptr) {
        return kMidiInvalidParam;
    }
    return Open(m_InDevices, m_Inputs, index, std::make_unique<Input>(callback, instance), handle);
}

MidiResult WinMmDriver::InPrepare(MidiHandle handle, MidiHeader* header) {
    return On(m_Inputs, handle, [&](Input& i) { return i.headers.Prepare(i.in, header); });
}

MidiResult WinMmDriver::InAddBuffer(MidiHandle handle, MidiHeader* header) {
    return On(m_Inputs, handle, [&](Input& i) {
        return i.headers.Hand(header, [&](MIDIHDR* native) {
            return midiInAddBuffer(i.in, native, sizeof(MIDIHDR));
        });
    });
}

MidiResult WinMmDriver::InStart(MidiHandle handle) {
    return On(m_Inputs, handle, [](Input& i) { return WinMmResult(midiInStart(i.in)); });
}

MidiResult WinMmDriver::InStop(MidiHandle handle) {
    return On(m_Inputs, handle, [](Input& i) { return WinMmResult(midiInStop(i.in)); });
}

MidiResult WinMmDriver::InReset(MidiHandle handle) {
    // A reset makes the system give back every pending input buffer through the callback as done,
    // which an input's Close needs before it will close.
    return On(m_Inputs, handle, [](Input& i) { return WinMmResult(midiInReset(i.in)); });
}

MidiResult WinMmDriver::InUnprepare(MidiHandle handle, MidiHeader* header) {
    return On(m_Inputs, handle, [&](Input& i) { return i.headers.Unprepare(i.in, header); });
}

MidiResult WinMmDriver::InClose(MidiHandle handle) {
    return Close(m_Inputs, handle);
}
