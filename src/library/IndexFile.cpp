#include "library/IndexFile.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "library/SqliteDatabase.h"
#include "library/SqliteError.h"
#include "library/SqliteStatement.h"
#include "library/SqliteTransaction.h"
#include "platform/FileStatus.h"
#include "platform/HomeFolder.h"
#include "platform/NoReplaceRename.h"

namespace {

// One row a bank; its voices in fixed-width columns (BankColumns), and the view "voice" showing
// them one row a voice for anyone reading the file with the sqlite3 shell. "folded" comes first
// so that a search reads it from the row's first page without the overflow pages behind it.
constexpr const char* kSchema = R"(
CREATE TABLE bank (
    id INTEGER PRIMARY KEY,
    path BLOB NOT NULL UNIQUE,
    size INTEGER NOT NULL,
    mtime_ns INTEGER NOT NULL,
    problem TEXT,
    folded BLOB,
    codes BLOB,
    names BLOB,
    fingerprints BLOB
);
CREATE VIEW voice (path, slot, code, name, fingerprint) AS
    WITH RECURSIVE slots (slot) AS (SELECT 0 UNION ALL SELECT slot + 1 FROM slots WHERE slot < 255)
    SELECT path, slot, substr(codes, slot * 2 + 1, 2), rtrim(substr(names, slot * 13 + 1, 12), x'00'),
           hex(substr(fingerprints, slot * 8 + 1, 8))
    FROM bank JOIN slots WHERE problem IS NULL;
)";

constexpr int kAttempts = 3;

// Switching a new file to WAL takes it whole for a moment; a connection doing the same meanwhile
// is answered "busy" at once instead of being waited for, so the switch is tried again.
void UseWal(SqliteDatabase& db, int busyMs) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(busyMs);
    for (;;) {
        try {
            db.Exec("PRAGMA journal_mode=WAL");
            return;
        } catch (const SqliteError& error) {
            if (!error.IsBusy() || std::chrono::steady_clock::now() > giveUp) {
                throw;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The file's identity, so that a file another program already replaced is not set aside.
uint64_t Inode(const std::filesystem::path& path) {
    return FileStatus::Of(path.string()).file;
}

}  // namespace

std::filesystem::path IndexFile::DefaultPath() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const std::filesystem::path base = cache && *cache == '/'
                                           ? std::filesystem::path(cache)
                                           : std::filesystem::path(HomeFolder()) / ".cache";
    return base / "Sonavist" / "voices.sqlite";
}

std::unique_ptr<SqliteDatabase> IndexFile::Open(const std::filesystem::path& path,
                                                std::vector<std::string>& setAside) {
    std::filesystem::create_directories(path.parent_path());
    for (int attempt = 1;; ++attempt) {
        const uint64_t inode = Inode(path);
        try {
            auto db = std::make_unique<SqliteDatabase>(path.string(), kBusyMs);
            if (Prepare(*db)) {
                return db;
            }
            if (attempt == kAttempts) {
                throw SqliteError(path.string() + " is no voice index", 0);
            }
        } catch (const SqliteError& error) {
            if (!error.IsDamagedFile() || attempt == kAttempts) {
                throw;
            }
        }
        if (Inode(path) == inode) {
            setAside.push_back(SetAside(path));
        }
    }
}

IndexFile::Kind IndexFile::KindOf(SqliteDatabase& db) {
    // One statement, so one view of the file: another program may be making the tables.
    SqliteStatement kind(db.Handle(),
                         "SELECT (SELECT application_id FROM pragma_application_id),"
                         " (SELECT user_version FROM pragma_user_version),"
                         " (SELECT count(*) FROM sqlite_master)");
    kind.Step();
    const int64_t application = kind.Int(0);
    const int64_t version = kind.Int(1);
    const int64_t objects = kind.Int(2);
    if (application == 0 && version == 0 && objects == 0) {
        return Kind::Empty;
    }
    return application == kApplicationId && version == kSchemaVersion ? Kind::Index : Kind::Foreign;
}

bool IndexFile::Prepare(SqliteDatabase& db) {
    // Looked at before anything is written: a file of someone else's is set aside untouched.
    if (KindOf(db) == Kind::Foreign) {
        return false;
    }
    // A search reads the whole table: mapped, its pages cost no copy through the kernel; a bank's
    // row (9.4 kB) fits one page, so it is read where it lies rather than gathered from overflow
    // pages. The page size holds only for a new file.
    db.Exec("PRAGMA page_size=16384");
    UseWal(db, kBusyMs);
    db.Exec("PRAGMA synchronous=NORMAL; PRAGMA mmap_size=1073741824; PRAGMA cache_size=-65536");
    SqliteTransaction transaction(db);
    // Another program may have made the tables in the meantime.
    const Kind kind = KindOf(db);
    if (kind == Kind::Empty) {
        db.Exec(kSchema);
        db.Exec("PRAGMA application_id=" + std::to_string(kApplicationId) +
                "; PRAGMA user_version=" + std::to_string(kSchemaVersion));
    }
    transaction.Commit();
    return kind != Kind::Foreign;
}

std::string IndexFile::SetAside(const std::filesystem::path& path) {
    for (int n = 1;; ++n) {
        const std::string target = path.string() + ".broken-" + std::to_string(n);
        // Never over another set-aside file, even one a second program is making right now.
        if (NoReplaceRename(path.string(), target)) {
            for (const char* companion : {"-wal", "-shm"}) {
                const std::string from = path.string() + companion;
                NoReplaceRename(from, target + companion);
            }
            return target;
        }
        if (errno != EEXIST) {
            throw SqliteError("cannot set " + path.string() + " aside: " + std::strerror(errno), 0);
        }
    }
}
