#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "FuzzCheck.h"

// A file that lives in memory, for code that opens files by path: its /proc path, holding the
// bytes last written.
inline const std::string& MemoryFile(const std::vector<uint8_t>& bytes) {
    static const int fd = memfd_create("bank.s1v", 0);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    Check(ftruncate(fd, 0) == 0);
    Check(pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size()));
    return path;
}
