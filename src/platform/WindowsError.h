#pragma once

#include <cstdint>

// The C library's errno for a Windows error code, so callers report either system's failures
// the same way; errors without a near equivalent become EIO.
int ErrnoOfWindowsError(uint32_t error);
// Sets errno from the calling thread's last Windows error; returns false for a caller's return.
bool FailWithLastError();
