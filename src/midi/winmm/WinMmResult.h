/*
 * Converts the system MIDI layer's result codes into the program's own MidiResult. The
 * compile-time checks require each shared error code and each input-message kind to carry the same
 * number on both sides, so a known value can cross by a plain cast.
 */
#pragma once

// clang-format off
#include <windows.h>
#include <mmsystem.h>
// clang-format on

#include "midi/MidiDriver.h"

// If any pair differs, the build stops instead of the cast below silently giving an error another
// meaning.
static_assert(kMidiError == MMSYSERR_ERROR && kMidiBadDeviceId == MMSYSERR_BADDEVICEID &&
              kMidiAllocated == MMSYSERR_ALLOCATED && kMidiInvalidHandle == MMSYSERR_INVALHANDLE &&
              kMidiNoMemory == MMSYSERR_NOMEM && kMidiInvalidParam == MMSYSERR_INVALPARAM &&
              kMidiUnprepared == MIDIERR_UNPREPARED && kMidiStillPlaying == MIDIERR_STILLPLAYING &&
              kMidiNotReady == MIDIERR_NOTREADY);
static_assert(kMimOpen == MIM_OPEN && kMimClose == MIM_CLOSE && kMimData == MIM_DATA &&
              kMimLongData == MIM_LONGDATA && kMimError == MIM_ERROR &&
              kMimLongError == MIM_LONGERROR && kMimMoreData == MIM_MOREDATA);

// The system's result as ours: the same number where ours names it, else a driver error.
inline MidiResult WinMmResult(MMRESULT result) {
    // Only the codes listed pass through unchanged; any other, such as MMSYSERR_NOTSUPPORTED,
    // becomes kMidiError rather than a number MidiResult does not name.
    switch (result) {
        case MMSYSERR_NOERROR:
        case MMSYSERR_ERROR:
        case MMSYSERR_BADDEVICEID:
        case MMSYSERR_ALLOCATED:
        case MMSYSERR_INVALHANDLE:
        case MMSYSERR_NOMEM:
        case MMSYSERR_INVALPARAM:
        case MIDIERR_UNPREPARED:
        case MIDIERR_STILLPLAYING:
        case MIDIERR_NOTREADY:
            return static_cast<MidiResult>(result);
        default:
            return kMidiError;
    }
}
