/*
 * Fills a FileStatus on Windows by opening the path with no access rights and reading the handle's
 * information; In ignores folder and name and looks up the path. A handle that is not on disk, or
 * whose information cannot be read, is reported as Other with no size or times. The volume serial
 * number and the file index fill device and file.
 */
#include "platform/FileStatus.h"

#include <windows.h>

#include "platform/WindowsError.h"

namespace {

// File times count 100 ns steps from 1601.
constexpr int64_t kEpochDifference = 116444736000000000;

int64_t Nanoseconds(int64_t ticks) {
    // Shifted to 1970 first, then scaled: ticks equal to kEpochDifference plus 10 give 1000 ns.
    return (ticks - kEpochDifference) * 100;
}

int64_t Nanoseconds(const FILETIME& time) {
    // Joins the two 32-bit halves into one 64-bit tick count.
    return Nanoseconds(static_cast<int64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime);
}

}  // namespace

FileStatus FileStatus::Of(const std::string& path) {
    FileStatus status;
    // Backup semantics let a folder open too; opening follows links as stat does.
    const HANDLE handle =
        CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        status.error = ErrnoOfWindowsError(GetLastError());
        return status;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    FILE_BASIC_INFO basic{};
    const bool known =
        GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info) != 0 &&
        GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) != 0;
    // Closed before the result is checked, so every path releases it.
    CloseHandle(handle);
    if (!known) {
        // A console, a pipe, or a file whose information cannot be read lands here with its error
        // left at 0.
        status.type = Type::Other;
        return status;
    }
    status.type = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? Type::Folder : Type::Regular;
    status.size = static_cast<int64_t>(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
    status.modifiedNs = Nanoseconds(info.ftLastWriteTime);
    // The change time comes from the basic information, since BY_HANDLE_FILE_INFORMATION carries
    // none.
    status.changedNs = Nanoseconds(basic.ChangeTime.QuadPart);
    status.device = info.dwVolumeSerialNumber;
    status.file = static_cast<uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
    return status;
}

// Windows looks a name up by its path only.
FileStatus FileStatus::In(int, std::string_view, const std::string& path) {
    return Of(path);
}
