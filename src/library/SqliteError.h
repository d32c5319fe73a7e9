#pragma once

#include <stdexcept>
#include <string>

// A failed SQLite call: its message, its primary result code and the system's error number
// behind it (0 when there was none).
class SqliteError : public std::runtime_error {
public:
    SqliteError(const std::string& message, int code, int systemError = 0)
        : std::runtime_error(message), m_Code(code), m_SystemError(systemError) {}

    // The file is damaged or is no database at all: set it aside and start afresh.
    bool IsDamagedFile() const;
    // Another connection holds a lock that SQLite would not wait for.
    bool IsBusy() const;
    // The file or its folder cannot be written: read-only, full, a folder in its place.
    bool IsUnwritable() const;
    // The system's words for the failure where it gave some, else SQLite's.
    std::string Reason() const;

    int m_Code;
    int m_SystemError;
};
