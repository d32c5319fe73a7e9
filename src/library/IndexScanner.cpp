#include "library/IndexScanner.h"

#include <chrono>
#include <unordered_map>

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

bool IndexScanner::Known::Unchanged(const FoundBank& now) const {
    // A problem is looked at again every time: a file made readable keeps its time.
    return readable && was.size == now.size && was.mtimeNs == now.mtimeNs &&
           was.ctimeNs == now.ctimeNs && was.device == now.device && was.inode == now.inode;
}

ScanReport IndexScanner::Update(const std::vector<std::string>& folders,
                                const ScanControl& control) {
    ScanReport report;
    FolderWalk walk(control.cancel);
    std::unordered_map<std::string, Known> known;
    SqliteStatement select(m_Db.Handle(),
                           "SELECT path, size, mtime_ns, ctime_ns, device, inode, problem IS NULL"
                           " FROM bank WHERE path >= ?1 AND path < ?2");
    for (const std::string& folder : folders) {
        const FolderScope scope(folder);
        if (!walk.Walk(scope.Folder())) {
            report.cancelled = true;
            return report;
        }
        select.BindBlob(1, scope.Low()).BindBlob(2, scope.High());
        while (select.Step()) {
            FoundBank was{{},
                          select.Int(1),
                          select.Int(2),
                          select.Int(3),
                          static_cast<uint64_t>(select.Int(4)),
                          static_cast<uint64_t>(select.Int(5)),
                          {}};
            known[std::string(select.Bytes(0))] = {std::move(was), select.Int(6) != 0};
        }
        select.Reset();
    }
    report.folderProblems = std::move(walk.m_Problems);

    std::vector<FoundBank> toRead;
    int64_t bytesToRead = 0;
    for (FoundBank& bank : walk.m_Banks) {
        const auto it = known.find(bank.path);
        const bool unchanged = it != known.end() && it->second.Unchanged(bank);
        if (it != known.end()) {
            known.erase(it);
        }
        if (unchanged) {
            ++report.unchanged;
        } else {
            bytesToRead += bank.size;
            toRead.push_back(std::move(bank));
        }
    }
    walk.m_Banks = {};
    std::vector<std::string> vanished;
    for (const auto& [path, was] : known) {
        vanished.push_back(path);
    }
    known = {};
    Remove(vanished);
    report.removed = vanished.size();
    ReadChanged(toRead, bytesToRead, control, report);
    if (report.read > 0 || report.removed > 0) {
        // What the scan wrote goes into the file now, not at some later program's write, and
        // the log starts again from its beginning.
        m_Db.Exec("PRAGMA wal_checkpoint(PASSIVE)");
    }
    return report;
}

void IndexScanner::ReadChanged(const std::vector<FoundBank>& toRead, int64_t bytesToRead,
                               const ScanControl& control, ScanReport& report) {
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
        report.read = end;
        for (size_t i = begin; i < end; ++i) {
            bytesRead += toRead[i].size;
        }
        if (control.progress) {
            const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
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
        records.push_back(bank.problem.empty() ? BankReader::Read(bank.path)
                                               : BankRecord{bank.problem, {}});
    }
    return records;
}

void IndexScanner::Store(const std::vector<FoundBank>& banks,
                         const std::vector<BankRecord>& records) {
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
