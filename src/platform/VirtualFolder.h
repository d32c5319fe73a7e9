#pragma once

#include <cstdint>
#include <string>

// Folders that hold no files, only the system's views of itself (/proc, /sys, /dev, /run and
// pseudo file systems mounted anywhere): a walk leaves them out when it meets them.
class VirtualFolder {
public:
    // The folder's device (FileStatus::device) beside that of the folder holding it.
    static bool Is(const std::string& path, uint64_t device, uint64_t parent);
};
