#pragma once

#include <cstdint>
#include <span>
#include <string>

// A new file that received messages are appended to, each on its own way to the disk before the
// next comes, so that a program stopped or killed keeps every message it had. Never replaces a
// file that exists.
class ReceivedFile {
public:
    ReceivedFile() = default;
    ~ReceivedFile();
    ReceivedFile(const ReceivedFile&) = delete;
    ReceivedFile& operator=(const ReceivedFile&) = delete;

    // False with errno set when the file exists or cannot be made.
    bool Create(const std::string& path);
    // False with errno set when the bytes could not all be written.
    bool Append(std::span<const uint8_t> bytes);
    // Takes the file away again, for a listening that never began.
    void Remove();

private:
    intptr_t m_File = -1;  // the system's descriptor or handle; -1 while none is open
    std::string m_Path;
};
