#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "library/BankReader.h"
#include "library/FolderWalk.h"

class SqliteDatabase;
class SqliteStatement;

struct ScanProgress {
    size_t banksRead = 0;
    size_t banksToRead = 0;
    double secondsLeft = 0;  // estimated from the bytes read so far
};

// How a scan reports and is stopped; both optional.
struct ScanControl {
    std::function<void(const ScanProgress&)> progress;
    const std::atomic<bool>* cancel = nullptr;
};

struct ScanReport {
    size_t read = 0;
    size_t unchanged = 0;
    size_t removed = 0;
    bool cancelled = false;
    std::vector<ScanProblem> folderProblems;
};

// Brings the index up to date for folders: new and changed banks are read, unchanged ones (same
// path, file, size, modification and change time) are not, vanished ones leave. Banks are read
// without a lock and written in batches, so two programs scanning at once take turns only
// briefly, and a search meanwhile sees each batch as it is stored.
class IndexScanner {
public:
    static constexpr size_t kBatch = 64;

    explicit IndexScanner(SqliteDatabase& db) : m_Db(db) {}

    ScanReport Update(const std::vector<std::string>& folders, const ScanControl& control);

    // Writes what reading banks gave, replacing what the index held for them, in one transaction.
    void Store(const std::vector<FoundBank>& banks, const std::vector<BankRecord>& records);
    // Each file's voices through BankReader, the one place that turns a file into voice rows.
    static std::vector<BankRecord> Read(const std::vector<FoundBank>& banks);

private:
    // The row (path, size, times, device, inode, readable) still describes the file.
    static bool Unchanged(const SqliteStatement& row, const FoundBank& now);
    void ReadChanged(const std::vector<FoundBank>& toRead, const ScanControl& control,
                     ScanReport& report);

    void Remove(const std::vector<std::string>& paths);

    SqliteDatabase& m_Db;
};
