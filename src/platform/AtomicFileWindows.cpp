/*
 * Writes a file whole or not at all on Windows. The bytes go to a new file beside the target and
 * are flushed, then ReplaceFileA swaps it in, or, for a new path, a move puts it in place. Replace
 * refuses folders, then opens the path to learn whether it exists and is a disk file. A device
 * takes the bytes directly, and for a disk file the path is resolved through the open handle, so
 * the file a link ends at is the one replaced. The temporary file is deleted whenever the swap
 * does not happen.
 */
#include "platform/AtomicFile.h"

#include <windows.h>

#include <atomic>
#include <cerrno>

#include "platform/WindowsError.h"

namespace {

// Owns one handle and closes it in the destructor; copying is deleted so no handle is closed
// twice.
class Handle {
public:
    explicit Handle(HANDLE handle) : m_Handle(handle) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { Close(); }
    bool Valid() const { return m_Handle != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return m_Handle; }
    // Closes now, keeping errno of an earlier failure; false when closing fails.
    bool Close() {
        const bool closed = !Valid() || CloseHandle(m_Handle) != 0;
        // Marked invalid after closing, so the destructor's later Close does nothing.
        m_Handle = INVALID_HANDLE_VALUE;
        return closed;
    }

private:
    HANDLE m_Handle;
};

bool WriteAll(HANDLE file, const char* data, size_t size) {
    while (size > 0) {
        // WriteFile takes a DWORD count, so a large buffer goes in chunks of at most 0x40000000
        // bytes; a 3 GiB buffer takes three calls.
        const DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
        DWORD written = 0;
        // A write of zero bytes would loop forever, so it counts as a failure.
        if (!WriteFile(file, data, chunk, &written, nullptr) || written == 0) {
            return FailWithLastError();
        }
        data += written;
        size -= written;
    }
    return true;
}

// The file a path ends at once links are followed: the path itself when nothing follows.
std::string FinalPath(const std::string& path, HANDLE existing) {
    char final[MAX_PATH * 4];
    const DWORD length =
        GetFinalPathNameByHandleA(existing, final, sizeof final, FILE_NAME_NORMALIZED);
    // When the buffer is too small the call returns the size it needs, which is at least the
    // buffer size, so the path as given is used instead.
    if (length == 0 || length >= sizeof final) {
        return path;
    }
    return std::string(final, length);
}

// A new file beside the target, which then takes its place; an existing target's attributes and
// permissions carry over to it.
bool WriteBeside(const std::string& path, bool exists, const char* data, size_t size) {
    // The process id and counter keep names apart across threads and processes; CREATE_NEW fails
    // rather than reuse a name that already exists.
    static std::atomic<unsigned> counter{0};
    const std::string temporary = path + "." + std::to_string(GetCurrentProcessId()) + "-" +
                                  std::to_string(counter++) + ".tmp";
    Handle file(CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) {
        return FailWithLastError();
    }
    bool written = WriteAll(file.Get(), data, size) && FlushFileBuffers(file.Get());
    // The handle is closed even after a failed write, so it is released before the delete or the
    // replace; a failed close makes written false.
    written = (file.Close() || FailWithLastError()) && written;
    if (written && exists) {
        // Not every ReplaceFile carries them over (Wine's does not).
        constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
        const DWORD attributes = GetFileAttributesA(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & kKept) != 0) {
            // A failure to copy the attributes is ignored, and the write still goes ahead.
            SetFileAttributesA(temporary.c_str(), attributes & kKept);
        }
    }
    // A new path is moved without a replace flag, so a file that appears there in the meantime
    // makes the move fail rather than be overwritten.
    const bool replaced =
        written && (exists ? ReplaceFileA(path.c_str(), temporary.c_str(), nullptr,
                                          REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
                           : MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH));
    if (!replaced) {
        // After a failed write errno already holds its reason; after a failed replace the reason
        // comes from GetLastError, read before DeleteFileA can change it.
        const int saved = written ? ErrnoOfWindowsError(GetLastError()) : errno;
        DeleteFileA(temporary.c_str());
        errno = saved;
        return false;
    }
    return true;
}

}  // namespace

bool AtomicFile::Replace(const std::string& path, const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        errno = EISDIR;
        return false;
    }
    // Full sharing lets a file others hold open still be found, and asking for write access means
    // a file the user cannot write fails here.
    Handle existing(CreateFileA(path.c_str(), GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!existing.Valid()) {
        const DWORD error = GetLastError();
        // Only a missing file leads to a new one; any other error, such as access denied or a
        // missing folder, is returned.
        if (error != ERROR_FILE_NOT_FOUND) {
            errno = ErrnoOfWindowsError(error);
            return false;
        }
        return WriteBeside(path, false, bytes, size);
    }
    // A device (NUL, a serial port, a console) takes the bytes directly.
    if (GetFileType(existing.Get()) != FILE_TYPE_DISK) {
        // Closed here so a failure to close is reported as well.
        return WriteAll(existing.Get(), bytes, size) && (existing.Close() || FailWithLastError());
    }
    const std::string target = FinalPath(path, existing.Get());
    // Released before the replace so this handle does not hold the target during the swap.
    existing.Close();
    return WriteBeside(target, true, bytes, size);
}
