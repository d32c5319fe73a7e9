#include "platform/LogFile.h"

#include <fcntl.h>
#include <unistd.h>

// Opens without waiting: a named pipe in the log's place that nothing reads would hold the job
// for good, and fails instead with the system's reason.
std::FILE* LogFile::Open(const char* path, bool append) {
    const int flags = append ? O_APPEND : O_TRUNC;
    const int fd = open(path, flags | O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        return nullptr;
    }
    std::FILE* file = fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0
                          ? fdopen(fd, append ? "ab" : "wb")
                          : nullptr;
    if (!file) {
        close(fd);
    }
    return file;
}
