#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <string>

struct sqlite3;

// How long a connection waits for another one's lock, and what it says meanwhile.
struct LockWait {
    int noticeMs = 1000;
    int giveUpMs = 10000;
    // Told once a wait has lasted noticeMs: what is waited for.
    std::function<void(const std::string&)> notice;
    // Set: the wait ends at once, as a wait given up does.
    const std::atomic<bool>* cancel = nullptr;
};

// One connection to an SQLite database file, through SQLite's C interface.
class SqliteDatabase {
public:
    // Opens the file for reading and writing, creating it when missing. Another connection
    // holding a lock is waited for up to busyMs.
    SqliteDatabase(const std::string& path, int busyMs);
    // The same, or only for reading, waiting for locks as wait says; a wait given up fails as
    // busy.
    SqliteDatabase(const std::string& path, LockWait wait, bool readOnly = false);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // Runs statements that return no rows we need.
    void Exec(const std::string& sql);
    // The first column of the first row of a query that gives one number.
    long long QueryInt(const char* sql);

    sqlite3* Handle() const { return m_Db; }
    const std::string& Path() const { return m_Path; }
    const LockWait& Wait() const { return m_Wait; }
    // Says once per wait, after the wait's notice time, that this file is waited for.
    void WaitingSince(std::chrono::steady_clock::time_point start);

private:
    void Open(int flags);
    static int OnBusy(void* self, int count);

    std::string m_Path;
    LockWait m_Wait;
    sqlite3* m_Db = nullptr;
    std::chrono::steady_clock::time_point m_WaitStart;
    bool m_Noticed = false;
};
