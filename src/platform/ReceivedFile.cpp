/*
 * The POSIX side of ReceivedFile. Create opens a new file that must not already exist, Append
 * writes a whole span and syncs its data before it returns, and Remove closes the file and deletes
 * it. The descriptor is kept in m_File, which is -1 while no file is open, and the destructor only
 * closes it.
 */
#include "platform/ReceivedFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

ReceivedFile::~ReceivedFile() {
    if (m_File >= 0) {
        close(static_cast<int>(m_File));
    }
}

bool ReceivedFile::Create(const std::string& path) {
    // O_EXCL makes the open fail with EEXIST when the path already exists, so an existing file is
    // never truncated or reused. O_APPEND puts every write at the end of the file.
    m_File = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0666);
    m_Path = path;
    return m_File >= 0;
}

bool ReceivedFile::Append(std::span<const uint8_t> bytes) {
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n =
            write(static_cast<int>(m_File), bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // A write that returns 0 has made no progress and sets no errno of its own, so EIO is
            // given as the reason. Without this a caller could read a stale errno.
            errno = n == 0 ? EIO : errno;
            return false;
        }
        written += static_cast<size_t>(n);
    }
    // Kept by the kernel once written; the sync keeps it through a power cut as well.
    return fdatasync(static_cast<int>(m_File)) == 0 || errno == EINVAL;
}

void ReceivedFile::Remove() {
    // A Create that failed leaves m_File at -1, so a path that belonged to an existing file is
    // never deleted here.
    if (m_File >= 0) {
        close(static_cast<int>(m_File));
        m_File = -1;
        std::remove(m_Path.c_str());
    }
}
