#include "platform/FileStatus.h"

#include <sys/stat.h>

#include <cerrno>

FileStatus FileStatus::Of(const std::string& path) {
    FileStatus status;
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        status.error = errno;
        return status;
    }
    status.type = S_ISDIR(info.st_mode)   ? Type::Folder
                  : S_ISREG(info.st_mode) ? Type::Regular
                                          : Type::Other;
    status.size = static_cast<int64_t>(info.st_size);
    status.modifiedNs =
        static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    status.device = static_cast<uint64_t>(info.st_dev);
    status.file = static_cast<uint64_t>(info.st_ino);
    return status;
}
