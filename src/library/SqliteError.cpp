/*
 * Sorts the primary result code of an SqliteError into the groups its callers act on, and picks
 * the most specific words for the failure.
 */
#include "library/SqliteError.h"

#include <sqlite3.h>

#include <cstring>

bool SqliteError::IsDamagedFile() const {
    return m_Code == SQLITE_CORRUPT || m_Code == SQLITE_NOTADB;
}

bool SqliteError::IsBusy() const {
    return m_Code == SQLITE_BUSY;
}

bool SqliteError::IsUnwritable() const {
    return m_Code == SQLITE_READONLY || m_Code == SQLITE_CANTOPEN || m_Code == SQLITE_IOERR ||
           m_Code == SQLITE_FULL || m_Code == SQLITE_PERM;
}

std::string SqliteError::Reason() const {
    // When the system gave an error number, its strerror text is preferred over SQLite's message.
    return m_SystemError != 0 ? std::strerror(m_SystemError) : what();
}
