#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <optional>

namespace {

// As many links as the system itself follows before it reports a loop.
constexpr int kMaxLinks = 40;

// What became of writing a new file beside the target.
enum class Beside { Written, Failed, NotPossible };

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Closes the descriptor, keeping the errno of an earlier failure.
bool CloseAfter(int fd, bool ok) {
    const int saved = errno;
    const bool closed = close(fd) == 0;
    if (!ok) {
        errno = saved;
    }
    return ok && closed;
}

// Removes a temporary file, keeping the errno of the failure that gave it up.
void Discard(const std::string& temporary) {
    const int saved = errno;
    unlink(temporary.c_str());
    errno = saved;
}

// The path a chain of symbolic links ends at, which need not exist; none for a loop or an
// unreadable link.
std::optional<std::string> FinalPath(std::string path) {
    for (int links = 0; links < kMaxLinks; ++links) {
        struct stat status {};
        if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            return path;
        }
        std::string target(static_cast<size_t>(status.st_size) + 1, '\0');
        const ssize_t length = readlink(path.c_str(), target.data(), target.size());
        if (length < 0 || static_cast<size_t>(length) >= target.size()) {
            return std::nullopt;
        }
        target.resize(static_cast<size_t>(length));
        const size_t slash = path.rfind('/');
        path = target.starts_with('/') || slash == std::string::npos
                   ? target
                   : path.substr(0, slash + 1) + target;
    }
    errno = ELOOP;
    return std::nullopt;
}

// A device or a named pipe takes the bytes as a shell redirection would give them, except that a
// pipe nothing reads fails at once instead of holding the program.
bool WriteToDevice(const std::string& path, const char* data, size_t size) {
    const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool blocking = fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0;
    return CloseAfter(fd, blocking && WriteAll(fd, data, size));
}

// Short whatever the target's name, so that a name as long as the system allows still has room
// for one beside it.
std::string TemporaryBeside(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    return folder + ".sonavist-" + std::to_string(getpid()) + "-" + std::to_string(counter++) +
           ".tmp";
}

// A new file beside the target, with the target's mode and owner when it exists, renamed over
// it. NotPossible when the folder takes no new file or the rename would not keep the existing
// file's owner, where a shell redirection would still write it.
Beside WriteBeside(const std::string& path, const struct stat* existing, const char* data,
                   size_t size) {
    const std::string temporary = TemporaryBeside(path);
    // Unlike mkstemp, open lets the umask set a new file's mode.
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        return existing && (errno == EACCES || errno == EPERM) ? Beside::NotPossible
                                                               : Beside::Failed;
    }
    if (existing && fchown(fd, existing->st_uid, existing->st_gid) != 0) {
        close(fd);
        Discard(temporary);
        return Beside::NotPossible;
    }
    bool written = !existing || fchmod(fd, existing->st_mode & 07777) == 0;
    written = written && WriteAll(fd, data, size) && fsync(fd) == 0;
    if (!CloseAfter(fd, written)) {
        Discard(temporary);
        return Beside::Failed;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        const bool refused = errno == EACCES || errno == EPERM;
        Discard(temporary);
        return existing && refused ? Beside::NotPossible : Beside::Failed;
    }
    return Beside::Written;
}

// Writes over an existing file as a shell redirection does, keeping its links, owner and mode,
// but only with every byte at hand and room for them reserved first, so that a full disk leaves
// the file as it was.
bool WriteInPlace(const std::string& path, const char* data, size_t size) {
    // Not blocking: should a named pipe have taken the file's place, it is not waited for.
    const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const off_t length = static_cast<off_t>(size);
    // A file system that cannot reserve room still takes the write.
    const bool reserved = size == 0 || fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, length) == 0 ||
                          (errno != ENOSPC && errno != EDQUOT && errno != EFBIG);
    const bool written =
        reserved && WriteAll(fd, data, size) && ftruncate(fd, length) == 0 && fsync(fd) == 0;
    return CloseAfter(fd, written);
}

}  // namespace

bool AtomicFile::Replace(const std::string& path, const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    struct stat status {};
    const bool exists = stat(path.c_str(), &status) == 0;
    if (!exists && errno != ENOENT) {
        return false;
    }
    if (exists && S_ISDIR(status.st_mode)) {
        errno = EISDIR;
        return false;
    }
    if (exists && !S_ISREG(status.st_mode)) {
        return WriteToDevice(path, bytes, size);
    }
    // A file the user may not write is refused, as a shell refuses it, though its folder would
    // take a new one.
    if (exists && faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
        return false;
    }
    const std::optional<std::string> target = FinalPath(path);
    if (!target) {
        return false;
    }
    // A rename would split a file from its other links.
    const Beside beside = exists && status.st_nlink > 1
                              ? Beside::NotPossible
                              : WriteBeside(*target, exists ? &status : nullptr, bytes, size);
    if (beside == Beside::NotPossible) {
        return WriteInPlace(*target, bytes, size);
    }
    return beside == Beside::Written;
}
