/*
 * Owns one prepared statement on a connection it does not own: the constructor prepares it and the
 * destructor finalizes it. The Bind calls return the statement so they can be chained, and they
 * throw SqliteError on failure. Step walks the rows, Reset readies the statement for new bindings,
 * and the column getters read the current row.
 */
#include "library/SqliteStatement.h"

#include <sqlite3.h>

#include "library/SqliteError.h"

SqliteStatement::SqliteStatement(sqlite3* db, const char* sql) : m_Db(db) {
    Check(sqlite3_prepare_v2(db, sql, -1, &m_Statement, nullptr));
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(m_Statement);
}

void SqliteStatement::Check(int result) const {
    if (result != SQLITE_OK) {
        // The message and the system error number come from the connection; the code is reduced to
        // its primary value.
        throw SqliteError(sqlite3_errmsg(m_Db), result & 0xFF, sqlite3_system_errno(m_Db));
    }
}

SqliteStatement& SqliteStatement::Bind(int index, int64_t value) {
    Check(sqlite3_bind_int64(m_Statement, index, value));
    return *this;
}

SqliteStatement& SqliteStatement::BindBlob(int index, std::string_view bytes) {
    // A zero-length blob must still be a blob, not NULL.
    Check(sqlite3_bind_blob64(m_Statement, index, bytes.empty() ? "" : bytes.data(), bytes.size(),
                              SQLITE_TRANSIENT));
    return *this;
}

SqliteStatement& SqliteStatement::BindText(int index, std::string_view text) {
    Check(sqlite3_bind_text64(m_Statement, index, text.data(), text.size(), SQLITE_TRANSIENT,
                              SQLITE_UTF8));
    return *this;
}

SqliteStatement& SqliteStatement::BindNull(int index) {
    Check(sqlite3_bind_null(m_Statement, index));
    return *this;
}

bool SqliteStatement::Step() {
    const int result = sqlite3_step(m_Statement);
    if (result == SQLITE_ROW) {
        return true;
    }
    if (result == SQLITE_DONE) {
        return false;
    }
    // The system error number is read before the reset, which is a further call on the connection.
    const int system = sqlite3_system_errno(m_Db);
    const int code = sqlite3_reset(m_Statement);
    // The reset's code is used when it reports an error; otherwise the step's own result is used.
    throw SqliteError(sqlite3_errmsg(m_Db), (code != SQLITE_OK ? code : result) & 0xFF, system);
}

void SqliteStatement::Reset() {
    sqlite3_reset(m_Statement);
    // Clearing the bindings sets every parameter back to NULL, so a reused statement never keeps a
    // previous call's values.
    sqlite3_clear_bindings(m_Statement);
}

void SqliteStatement::Run() {
    // Steps through every row and discards it, then resets, so the statement can be run again.
    while (Step()) {
    }
    Reset();
}

int64_t SqliteStatement::Int(int column) const {
    return sqlite3_column_int64(m_Statement, column);
}

bool SqliteStatement::IsNull(int column) const {
    return sqlite3_column_type(m_Statement, column) == SQLITE_NULL;
}

std::string_view SqliteStatement::Bytes(int column) const {
    const void* data = sqlite3_column_blob(m_Statement, column);
    const int size = sqlite3_column_bytes(m_Statement, column);
    // SQLite gives a null pointer for a NULL or zero-length value; both become an empty view. The
    // view stays valid only until the next Step or Reset.
    return data ? std::string_view(static_cast<const char*>(data), static_cast<size_t>(size))
                : std::string_view();
}
