// The multimedia MIDI functions the WinMM backend calls, answered by the loopback device, and the
// controls the contract test reaches through GetProcAddress. Built as winmm.dll.
#define _WINMM_
#include "LoopbackDevice.h"

#include <algorithm>
#include <cstring>

namespace {

// Fills a zeroed caps struct and copies it out only when the device knows the id. At most `size`
// bytes are copied, so a caller with a smaller struct gets just its prefix.
template <typename Caps>
MMRESULT FillCaps(UINT_PTR id, Caps* caps, UINT size) {
    if (caps == nullptr) {
        return MMSYSERR_INVALPARAM;
    }
    Caps found{};
    found.vDriverVersion = 0x0100;
    // The device writes only the name; every other field stays zero apart from the version.
    const MMRESULT result = LoopbackDevice::Get().Caps(id, found.szPname);
    if (result == MMSYSERR_NOERROR) {
        std::memcpy(caps, &found, std::min<std::size_t>(size, sizeof(found)));
    }
    return result;
}

}  // namespace

extern "C" {

UINT WINAPI midiOutGetNumDevs() {
    // 1 while plugged in, 0 after an unplug.
    return LoopbackDevice::Get().Count();
}

MMRESULT WINAPI midiOutGetDevCapsA(UINT_PTR id, LPMIDIOUTCAPSA caps, UINT size) {
    return FillCaps(id, caps, size);
}

MMRESULT WINAPI midiOutOpen(LPHMIDIOUT handle, UINT id, DWORD_PTR callback, DWORD_PTR instance,
                            DWORD flags) {
    return LoopbackDevice::Get().OutOpen(handle, id, callback, instance, flags);
}

MMRESULT WINAPI midiOutShortMsg(HMIDIOUT handle, DWORD message) {
    return LoopbackDevice::Get().OutShort(handle, message);
}

MMRESULT WINAPI midiOutPrepareHeader(HMIDIOUT, LPMIDIHDR header, UINT size) {
    // The handle is ignored: preparing needs no open device, either way.
    return LoopbackDevice::Prepare(header, size);
}

MMRESULT WINAPI midiOutLongMsg(HMIDIOUT handle, LPMIDIHDR header, UINT size) {
    return LoopbackDevice::Get().OutLong(handle, header, size);
}

MMRESULT WINAPI midiOutUnprepareHeader(HMIDIOUT, LPMIDIHDR header, UINT size) {
    // Refused while the header is still queued.
    return LoopbackDevice::Unprepare(header, size);
}

MMRESULT WINAPI midiOutReset(HMIDIOUT handle) {
    // Every message still on its way is handed back.
    return LoopbackDevice::Get().OutReset(handle);
}

MMRESULT WINAPI midiOutClose(HMIDIOUT handle) {
    // Refused while a long message is still on its way.
    return LoopbackDevice::Get().OutClose(handle);
}

UINT WINAPI midiInGetNumDevs() {
    // The input reports the same count, since both ends come and go together.
    return LoopbackDevice::Get().Count();
}

MMRESULT WINAPI midiInGetDevCapsA(UINT_PTR id, LPMIDIINCAPSA caps, UINT size) {
    return FillCaps(id, caps, size);
}

MMRESULT WINAPI midiInOpen(LPHMIDIIN handle, UINT id, DWORD_PTR callback, DWORD_PTR instance,
                           DWORD flags) {
    return LoopbackDevice::Get().InOpen(handle, id, callback, instance, flags);
}

MMRESULT WINAPI midiInPrepareHeader(HMIDIIN, LPMIDIHDR header, UINT size) {
    return LoopbackDevice::Prepare(header, size);
}

MMRESULT WINAPI midiInAddBuffer(HMIDIIN handle, LPMIDIHDR header, UINT size) {
    return LoopbackDevice::Get().InAddBuffer(handle, header, size);
}

MMRESULT WINAPI midiInStart(HMIDIIN handle) {
    return LoopbackDevice::Get().InStart(handle);
}

MMRESULT WINAPI midiInStop(HMIDIIN handle) {
    return LoopbackDevice::Get().InStop(handle);
}

MMRESULT WINAPI midiInReset(HMIDIIN handle) {
    return LoopbackDevice::Get().InReset(handle);
}

MMRESULT WINAPI midiInUnprepareHeader(HMIDIIN, LPMIDIHDR header, UINT size) {
    return LoopbackDevice::Unprepare(header, size);
}

MMRESULT WINAPI midiInClose(HMIDIIN handle) {
    return LoopbackDevice::Get().InClose(handle);
}

// C linkage keeps the names plain, so GetProcAddress finds them by these strings.
void SonavistLoopbackPlugIn() {
    LoopbackDevice::Get().PlugIn();
}

void SonavistLoopbackUnplug() {
    LoopbackDevice::Get().Unplug();
}

// Copies received message `index` into `buffer` as far as it fits; returns its length, or -1 when
// there is no such message.
int SonavistLoopbackReceived(uint32_t index, uint8_t* buffer, uint32_t size) {
    // Copies the instrument's whole list on each call.
    const auto received = LoopbackDevice::Get().Received();
    if (index >= received.size()) {
        return -1;
    }
    const std::vector<uint8_t>& message = received[index];
    // With `size` 0, nothing is copied and `buffer` may be null; the controls use this to learn a
    // message's length.
    std::copy_n(message.begin(), std::min<std::size_t>(size, message.size()), buffer);
    // The full length is returned even when the copy was cut short.
    return static_cast<int>(message.size());
}

}  // extern "C"
