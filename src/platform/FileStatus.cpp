/*
 * Fills a FileStatus from stat. Of looks up a path, while In looks up a name relative to an open
 * folder descriptor and ignores the path. Both follow symbolic links, and FromStat turns the
 * result into a type, size, nanosecond times, and the device and inode pair.
 */
#include "platform/FileStatus.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

namespace {

int64_t Nanoseconds(const timespec& time) {
    // Seconds scale to nanoseconds before the remainder is added: 2 s and 5 ns give 2000000005.
    return static_cast<int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

FileStatus FromStat(bool found, const struct stat& info) {
    FileStatus status;
    if (!found) {
        // The errno of the failed stat, read before any other call can change it.
        status.error = errno;
        return status;
    }
    status.type = S_ISDIR(info.st_mode)   ? FileStatus::Type::Folder
                  : S_ISREG(info.st_mode) ? FileStatus::Type::Regular
                                          : FileStatus::Type::Other;
    status.size = static_cast<int64_t>(info.st_size);
    status.modifiedNs = Nanoseconds(info.st_mtim);
    status.changedNs = Nanoseconds(info.st_ctim);
    status.device = static_cast<uint64_t>(info.st_dev);
    status.file = static_cast<uint64_t>(info.st_ino);
    return status;
}

}  // namespace

FileStatus FileStatus::Of(const std::string& path) {
    struct stat info {};
    const bool found = stat(path.c_str(), &info) == 0;
    return FromStat(found, info);
}

FileStatus FileStatus::In(int folder, std::string_view name, const std::string&) {
    struct stat info {};
    // Flags of 0 follow a final link, as stat does.
    const bool found = fstatat(folder, std::string(name).c_str(), &info, 0) == 0;
    return FromStat(found, info);
}
