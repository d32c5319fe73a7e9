/*
 * Maps Windows error codes to errno values, so the Windows file code reports failures just as the
 * POSIX code does. FailWithLastError applies that mapping to GetLastError and returns false, so a
 * caller can end with "return FailWithLastError();".
 */
#include "platform/WindowsError.h"

#include <windows.h>

#include <cerrno>

int ErrnoOfWindowsError(uint32_t error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return EACCES;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_DIRECTORY:
            return ENOTDIR;
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_FILENAME_EXCED_RANGE:
            return EINVAL;
        case ERROR_NO_DATA:
        case ERROR_BROKEN_PIPE:
            return EPIPE;
        default:
            // Any code that is not listed, and has no close equivalent, becomes EIO.
            return EIO;
    }
}

bool FailWithLastError() {
    // GetLastError must be read straight after the failing call, before any other API call can
    // overwrite it.
    errno = ErrnoOfWindowsError(GetLastError());
    return false;
}
