#pragma once

// clang-format off
#include <windows.h>
#include <mmsystem.h>
// clang-format on

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

#include "midi/MidiHeaderState.h"
#include "midi/winmm/WinMmResult.h"

// The system's header beside each of ours, for one open device. Handle is HMIDIIN or HMIDIOUT;
// Prepare and Unprepare are the system's calls for it. No lock is held across a system call: the
// system may return buffers through the callback on the calling thread.
template <typename Handle, MMRESULT(WINAPI* PrepareCall)(Handle, LPMIDIHDR, UINT),
          MMRESULT(WINAPI* UnprepareCall)(Handle, LPMIDIHDR, UINT)>
class WinMmHeaders {
public:
    MidiResult Prepare(Handle device, MidiHeader* header) {
        if (header == nullptr || header->data == nullptr || header->bufferLength == 0) {
            return kMidiInvalidParam;
        }
        // Prepared again, it takes its buffer afresh.
        const MidiResult old = Unprepare(device, header);
        if (old != kMidiOk) {
            return old;
        }
        auto native = std::make_unique<MIDIHDR>();
        native->lpData = reinterpret_cast<LPSTR>(header->data);
        native->dwBufferLength = header->bufferLength;
        native->dwUser = reinterpret_cast<DWORD_PTR>(header);
        const MMRESULT result = PrepareCall(device, native.get(), sizeof(MIDIHDR));
        if (result != MMSYSERR_NOERROR) {
            return WinMmResult(result);
        }
        std::lock_guard lock(m_Mutex);
        m_Native[header] = std::move(native);
        return MidiHeaderState::Prepare(header);
    }

    // Marks the header as the system's and hands it over with `call`, taking it back when the
    // system refuses it.
    template <typename Call>
    MidiResult Hand(MidiHeader* header, Call&& call) {
        MIDIHDR* native = Find(header);
        if (native == nullptr) {
            return header == nullptr ? kMidiInvalidParam : kMidiUnprepared;
        }
        const MidiResult queued = MidiHeaderState::Enqueue(header);
        if (queued != kMidiOk) {
            return queued;
        }
        header->bytesRecorded = 0;
        const MMRESULT result = call(native);
        if (result != MMSYSERR_NOERROR) {
            std::lock_guard lock(m_Mutex);
            MidiHeaderState::Finish(header);
        }
        return WinMmResult(result);
    }

    // On the system's thread: our header of a buffer it gives back, done, passed to `notify`
    // while no unprepare can take it away.
    template <typename Notify>
    void Return(const MIDIHDR* native, Notify&& notify) {
        auto* header = reinterpret_cast<MidiHeader*>(native->dwUser);
        std::lock_guard lock(m_Mutex);
        header->bytesRecorded = std::min<DWORD>(native->dwBytesRecorded, header->bufferLength);
        MidiHeaderState::Finish(header);
        notify(header);
    }

    // kMidiStillPlaying while the system holds the buffer or its return is being told.
    MidiResult Unprepare(Handle device, MidiHeader* header) {
        if (header == nullptr) {
            return kMidiInvalidParam;
        }
        MIDIHDR* native = nullptr;
        {
            std::lock_guard lock(m_Mutex);
            if ((header->flags & MidiHeader::kInQueue) != 0) {
                return kMidiStillPlaying;
            }
            const auto it = m_Native.find(header);
            native = it == m_Native.end() ? nullptr : it->second.get();
        }
        if (native != nullptr) {
            const MMRESULT result = UnprepareCall(device, native, sizeof(MIDIHDR));
            if (result != MMSYSERR_NOERROR) {
                return WinMmResult(result);
            }
            std::lock_guard lock(m_Mutex);
            m_Native.erase(header);
        }
        return MidiHeaderState::Unprepare(header);
    }

    // True while the system holds any of the buffers.
    bool AnyQueued() {
        std::lock_guard lock(m_Mutex);
        for (const auto& [header, native] : m_Native) {
            if ((header->flags & MidiHeader::kInQueue) != 0) {
                return true;
            }
        }
        return false;
    }

    // Before the device closes: every buffer back from the system.
    MidiResult UnprepareAll(Handle device) {
        for (MidiHeader* header = First(); header != nullptr; header = First()) {
            const MidiResult result = Unprepare(device, header);
            if (result != kMidiOk) {
                return result;
            }
        }
        return kMidiOk;
    }

private:
    MIDIHDR* Find(MidiHeader* header) {
        std::lock_guard lock(m_Mutex);
        const auto it = m_Native.find(header);
        return it == m_Native.end() ? nullptr : it->second.get();
    }

    MidiHeader* First() {
        std::lock_guard lock(m_Mutex);
        return m_Native.empty() ? nullptr : m_Native.begin()->first;
    }

    std::mutex m_Mutex;
    std::map<MidiHeader*, std::unique_ptr<MIDIHDR>> m_Native;
};
