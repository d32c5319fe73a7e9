/*
 * Owns the descriptor of a newly made file that messages are appended to whole. Create must come
 * before Append. Remove closes and deletes the file, and the destructor closes it if it is still
 * open.
 */
#include "ReceivedFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

ReceivedFile::~ReceivedFile() {
    if (m_Fd >= 0) {
        close(m_Fd);
    }
}

bool ReceivedFile::Create(const std::string& path) {
    // O_EXCL fails with EEXIST when the path exists, and O_APPEND puts each write at the end.
    m_Fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0666);
    m_Path = path;
    return m_Fd >= 0;
}

bool ReceivedFile::Append(std::span<const uint8_t> bytes) {
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = write(m_Fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // A write of zero bytes becomes a failure with EIO set for the caller's message.
            errno = n == 0 ? EIO : errno;
            return false;
        }
        written += static_cast<size_t>(n);
    }
    // Kept by the kernel once written; the sync keeps it through a power cut as well.
    return fdatasync(m_Fd) == 0 || errno == EINVAL;
}

void ReceivedFile::Remove() {
    if (m_Fd >= 0) {
        close(m_Fd);
        m_Fd = -1;
        std::remove(m_Path.c_str());
    }
}
