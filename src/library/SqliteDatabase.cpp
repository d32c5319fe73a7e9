/*
 * Wraps one SQLite connection. The constructors open the file through Open, which throws
 * SqliteError and releases any half-opened handle, and the destructor closes it. Lock waits go
 * either to SQLite's own timeout or, when a LockWait is given, to OnBusy. OnBusy polls, reports
 * the wait once through WaitingSince and honours the cancel flag. Exec and QueryInt run SQL on the
 * open handle and turn failures into SqliteError.
 */
#include "library/SqliteDatabase.h"

#include <sqlite3.h>

#include <thread>

#include "library/SqliteError.h"
#include "library/SqliteStatement.h"

SqliteDatabase::SqliteDatabase(const std::string& path, int busyMs) : m_Path(path) {
    Open(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    sqlite3_busy_timeout(m_Db, busyMs);
}

SqliteDatabase::SqliteDatabase(const std::string& path, LockWait wait, bool readOnly)
    : m_Path(path), m_Wait(std::move(wait)) {
    Open(readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    sqlite3_busy_handler(m_Db, &SqliteDatabase::OnBusy, this);
}

void SqliteDatabase::Open(int flags) {
    const int result = sqlite3_open_v2(m_Path.c_str(), &m_Db, flags, nullptr);
    if (result != SQLITE_OK) {
        // sqlite3_open_v2 can hand back a handle even when it fails, and that handle's message is
        // more specific; without a handle, only the result code's generic text is available.
        const std::string message = m_Db ? sqlite3_errmsg(m_Db) : sqlite3_errstr(result);
        const int system = m_Db ? sqlite3_system_errno(m_Db) : 0;
        // The handle must be closed even after a failed open; closing a null handle does nothing.
        sqlite3_close(m_Db);
        // The mask reduces an extended code to its primary one, e.g. SQLITE_IOERR_READ (266)
        // becomes 10, SQLITE_IOERR, so the IsUnwritable checks compare primary codes only.
        throw SqliteError(message, result & 0xFF, system);
    }
}

SqliteDatabase::~SqliteDatabase() {
    sqlite3_close(m_Db);
}

void SqliteDatabase::WaitingSince(std::chrono::steady_clock::time_point start) {
    // A different start time means a new wait, so the notice may be given again.
    if (start != m_WaitStart) {
        m_WaitStart = start;
        m_Noticed = false;
    }
    const auto waited = std::chrono::steady_clock::now() - start;
    // The notice goes out at most once per wait, and only once the wait has reached noticeMs and a
    // callback is set.
    if (!m_Noticed && waited >= std::chrono::milliseconds(m_Wait.noticeMs) && m_Wait.notice) {
        m_Noticed = true;
        m_Wait.notice("waiting for " + m_Path + ", which another program holds locked");
    }
}

// Polled rather than left to SQLite's own timeout, so that the wait can be told about and
// cancelled; a cancel that comes while it sleeps is honoured before the lock is tried again.
int SqliteDatabase::OnBusy(void* self, int count) {
    auto& db = *static_cast<SqliteDatabase*>(self);
    const auto cancelled = [&db] { return db.m_Wait.cancel && db.m_Wait.cancel->load(); };
    const auto now = std::chrono::steady_clock::now();
    // SQLite calls the handler with count 0 on a lock's first busy try, so the wait starts now;
    // later calls measure from the start that WaitingSince stored.
    const auto start = count == 0 ? now : db.m_WaitStart;
    if (now - start >= std::chrono::milliseconds(db.m_Wait.giveUpMs) || cancelled()) {
        return 0;
    }
    db.WaitingSince(start);
    // Polls every 1 ms for the first ten tries, then every 10 ms, so short locks cost little
    // delay.
    std::this_thread::sleep_for(std::chrono::milliseconds(count < 10 ? 1 : 10));
    // Returning 0 makes SQLite stop waiting and fail the call with SQLITE_BUSY, which callers read
    // as a wait given up.
    return cancelled() ? 0 : 1;
}

void SqliteDatabase::Exec(const std::string& sql) {
    char* error = nullptr;
    const int result = sqlite3_exec(m_Db, sql.c_str(), nullptr, nullptr, &error);
    if (result != SQLITE_OK) {
        const std::string message = error ? error : sqlite3_errstr(result);
        sqlite3_free(error);
        throw SqliteError(message, result & 0xFF, sqlite3_system_errno(m_Db));
    }
}

long long SqliteDatabase::QueryInt(const char* sql) {
    SqliteStatement statement(m_Db, sql);
    // A query that yields no row gives 0.
    return statement.Step() ? statement.Int(0) : 0;
}
