#pragma once

#include <cstdio>

// Opens a job's log for writing in binary: afresh, or appending to what it holds.
class LogFile {
public:
    // Null when it cannot be opened; errno says why.
    static std::FILE* Open(const char* path, bool append);
};
