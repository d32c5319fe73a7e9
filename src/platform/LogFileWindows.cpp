/*
 * Opens the log with fopen in binary mode, appending or truncating.
 */
#include "platform/LogFile.h"

std::FILE* LogFile::Open(const char* path, bool append) {
    return std::fopen(path, append ? "ab" : "wb");
}
