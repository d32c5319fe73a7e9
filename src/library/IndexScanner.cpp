/*
 * Brings the index's rows for some folders in line with the disk. Update walks each disjoint scope
 * and sorts the banks it found by path. It then merges that list with the index's rows of the same
 * scopes, also in path order. Each bank ends up unchanged, to be read, or vanished. Vanished rows
 * are deleted first. ReadChanged then reads the rest kBatch at a time and stores each batch in its
 * own transaction, reporting progress and stopping at a cancel between batches.
 */
#include "library/IndexScanner.h"

#include <algorithm>
#include <chrono>
#include <iterator>

#include "library/BankColumns.h"
#include "library/BankReader.h"
#include "library/FolderScope.h"
#include "library/SqliteDatabase.h"
#include "library/SqliteStatement.h"
#include "library/SqliteTransaction.h"

namespace {

using Clock = std::chrono::steady_clock;

bool Cancelled(const ScanControl& control) {
    return control.cancel && control.cancel->load();
}

}  // namespace

// A problem is looked at again every time: a file made readable keeps its time.
bool IndexScanner::Unchanged(const SqliteStatement& row, const FoundBank& now) {
    // Column 6 is "problem IS NULL", so a row holding a problem never counts as unchanged, even
    // when nothing about the file changed.
    return row.Int(6) != 0 && row.Int(1) == now.size && row.Int(2) == now.mtimeNs &&
           row.Int(3) == now.ctimeNs && static_cast<uint64_t>(row.Int(4)) == now.device &&
           static_cast<uint64_t>(row.Int(5)) == now.inode;
}

ScanReport IndexScanner::Update(const std::vector<std::string>& folders,
                                const ScanControl& control) {
    ScanReport report;
    FolderWalk walk(control.cancel);
    // Scopes come sorted by Low and never overlap, so rows taken scope by scope arrive in one
    // ascending order, the same as the sorted banks.
    const std::vector<FolderScope> scopes = FolderScope::Disjoint(folders);
    for (const FolderScope& scope : scopes) {
        // A cancel during the walk returns before anything is written or removed.
        if (!walk.Walk(scope.Folder())) {
            report.cancelled = true;
            return report;
        }
    }
    report.folderProblems = std::move(walk.m_Problems);
    std::vector<FoundBank>& found = walk.m_Banks;
    // std::string compares bytes as SQLite compares BLOBs, which the merge needs to line both
    // lists up.
    std::sort(found.begin(), found.end(),
              [](const FoundBank& a, const FoundBank& b) { return a.path < b.path; });

    // The banks found and the index's rows, both in order of path, side by side: nothing but
    // the walk's own list is held, whatever the index holds.
    std::vector<FoundBank> toRead;
    std::vector<std::string> vanished;
    SqliteStatement select(m_Db.Handle(),
                           "SELECT path, size, mtime_ns, ctime_ns, device, inode, problem IS NULL"
                           " FROM bank WHERE path >= ?1 AND path < ?2 ORDER BY path");
    auto next = found.begin();
    for (const FolderScope& scope : scopes) {
        // Bound as BLOBs so the range compares bytewise against the BLOB path column.
        select.BindBlob(1, scope.Low()).BindBlob(2, scope.High());
        while (select.Step()) {
            const std::string_view path = select.Bytes(0);
            // Found banks that sort before the current row have no row yet: new, so read.
            for (; next != found.end() && next->path < path; ++next) {
                toRead.push_back(std::move(*next));
            }
            // A row with no bank of its path on disk is vanished.
            if (next == found.end() || next->path != path) {
                vanished.emplace_back(path);
            } else if (Unchanged(select, *next++)) {
                ++report.unchanged;
            } else {
                // The post-increment above has already advanced next, so next[-1] is the bank just
                // compared.
                toRead.push_back(std::move(next[-1]));
            }
        }
        select.Reset();
    }
    // Banks past the last row are new.
    std::move(next, found.end(), std::back_inserter(toRead));
    found = {};
    // Removal happens before reading, so a scan cancelled while reading still drops vanished rows.
    Remove(vanished);
    report.removed = vanished.size();
    ReadChanged(toRead, control, report);
    if (report.read > 0 || report.removed > 0) {
        // What the scan wrote goes into the file now, not at some later program's write, and
        // the log starts again from its beginning.
        m_Db.Exec("PRAGMA wal_checkpoint(PASSIVE)");
    }
    return report;
}

void IndexScanner::ReadChanged(const std::vector<FoundBank>& toRead, const ScanControl& control,
                               ScanReport& report) {
    // Total bytes, for the time estimate.
    int64_t bytesToRead = 0;
    for (const FoundBank& bank : toRead) {
        bytesToRead += bank.size;
    }
    const Clock::time_point start = Clock::now();
    int64_t bytesRead = 0;
    for (size_t begin = 0; begin < toRead.size(); begin += kBatch) {
        if (Cancelled(control)) {
            report.cancelled = true;
            break;
        }
        const size_t end = std::min(toRead.size(), begin + kBatch);
        const std::vector<FoundBank> batch(toRead.begin() + static_cast<ptrdiff_t>(begin),
                                           toRead.begin() + static_cast<ptrdiff_t>(end));
        const std::vector<BankRecord> records = Read(batch);
        // Reading took a while: a cancel meanwhile stores nothing more.
        if (Cancelled(control)) {
            report.cancelled = true;
            break;
        }
        Store(batch, records);
        // read is the number of banks stored so far: end is one past the batch's last bank.
        report.read = end;
        for (size_t i = begin; i < end; ++i) {
            bytesRead += toRead[i].size;
        }
        if (control.progress) {
            const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
            // Remaining time scales elapsed time by bytes left over bytes read: 10 s for 100 MB of
            // 400 MB gives 30 s. It is zero until some bytes are read.
            const double left =
                bytesRead > 0 ? elapsed * double(bytesToRead - bytesRead) / double(bytesRead) : 0.0;
            control.progress({end, toRead.size(), left});
        }
    }
}

std::vector<BankRecord> IndexScanner::Read(const std::vector<FoundBank>& banks) {
    std::vector<BankRecord> records;
    records.reserve(banks.size());
    for (const FoundBank& bank : banks) {
        // A bank the walk already marked keeps its problem and is not opened.
        records.push_back(bank.problem.empty() ? BankReader::Read(bank.path)
                                               : BankRecord{bank.problem, {}});
    }
    return records;
}

void IndexScanner::Store(const std::vector<FoundBank>& banks,
                         const std::vector<BankRecord>& records) {
    // One transaction per batch keeps the write lock short.
    SqliteTransaction transaction(m_Db);
    SqliteStatement store(m_Db.Handle(),
                          "INSERT OR REPLACE INTO bank (path, size, mtime_ns, ctime_ns, device,"
                          " inode, problem, codes, names, fingerprints)"
                          " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
    for (size_t i = 0; i < banks.size(); ++i) {
        const FoundBank& bank = banks[i];
        const BankRecord& record = records[i];
        store.BindBlob(1, bank.path).Bind(2, bank.size).Bind(3, bank.mtimeNs);
        store.Bind(4, bank.ctimeNs)
            .Bind(5, static_cast<int64_t>(bank.device))
            .Bind(6, static_cast<int64_t>(bank.inode));
        if (record.problem.empty()) {
            const std::array<std::string, 3> columns = BankColumns::Pack(record.voices);
            // A NULL problem marks the row readable; the three packed columns go to parameters 8
            // to 10 in Pack's order.
            store.BindNull(7);
            for (int column = 0; column < 3; ++column) {
                store.BindBlob(8 + column, columns[static_cast<size_t>(column)]);
            }
        } else {
            store.BindText(7, record.problem);
        }
        store.Run();
    }
    transaction.Commit();
}

void IndexScanner::Remove(const std::vector<std::string>& paths) {
    // Nothing vanished: no transaction is opened.
    if (paths.empty()) {
        return;
    }
    SqliteTransaction transaction(m_Db);
    SqliteStatement remove(m_Db.Handle(), "DELETE FROM bank WHERE path = ?1");
    for (const std::string& path : paths) {
        remove.BindBlob(1, path).Run();
    }
    transaction.Commit();
}
