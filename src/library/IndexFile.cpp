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

// One row a voice file (a bank, or a file of dumps with as many voices as it has); its voices in
// fixed-width columns (BankColumns), and the view "voice" showing them one row a voice for anyone
// reading the file with the sqlite3 shell. A search selects the
// rows of its folders by a range of paths in the path index. Names are folded as they are
// searched, not kept twice: a bank takes 6 kB of the file, two to a page.
constexpr const char* kSchema = R"(
CREATE TABLE bank (
    id INTEGER PRIMARY KEY,
    path BLOB NOT NULL UNIQUE,
    size INTEGER NOT NULL,
    mtime_ns INTEGER NOT NULL,
    ctime_ns INTEGER NOT NULL,
    device INTEGER NOT NULL,
    inode INTEGER NOT NULL,
    problem TEXT,
    names BLOB,
    codes BLOB,
    fingerprints BLOB
);
CREATE VIEW voice (path, slot, code, name, fingerprint) AS
    WITH RECURSIVE slots (slot) AS (SELECT 0 UNION ALL SELECT slot + 1 FROM slots WHERE slot < 998)
    SELECT path, slot, substr(codes, slot * 2 + 1, 2), rtrim(substr(names, slot * 13 + 1, 12), x'00'),
           hex(substr(fingerprints, slot * 8 + 1, 8))
    FROM bank JOIN slots WHERE problem IS NULL AND slot * 2 < length(codes);
)";

constexpr int kAttempts = 3;
constexpr const char* kDropSchema = "DROP VIEW IF EXISTS voice; DROP TABLE IF EXISTS bank";
// A search reads only its folders' rows, through a small cache, so that memory does not grow
// with the index.
constexpr const char* kConnection =
    "PRAGMA synchronous=NORMAL; PRAGMA cache_size=-4096; PRAGMA journal_size_limit=4194304";

// Switching a new file to WAL takes it whole for a moment; a connection doing the same meanwhile
// is answered "busy" at once instead of being waited for, so the switch is tried again.
void UseWal(SqliteDatabase& db) {
    const auto start = std::chrono::steady_clock::now();
    const auto giveUp = start + std::chrono::milliseconds(db.Wait().giveUpMs);
    for (;;) {
        try {
            db.Exec("PRAGMA journal_mode=WAL");
            return;
        } catch (const SqliteError& error) {
            if (!error.IsBusy() || std::chrono::steady_clock::now() > giveUp) {
                throw;
            }
        }
        db.WaitingSince(start);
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
                                                std::vector<std::string>& setAside,
                                                const LockWait& wait) {
    std::filesystem::create_directories(path.parent_path());
    for (int attempt = 1;; ++attempt) {
        const uint64_t inode = Inode(path);
        try {
            auto db = std::make_unique<SqliteDatabase>(path.string(), wait);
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

std::unique_ptr<SqliteDatabase> IndexFile::OpenForReading(const std::filesystem::path& path,
                                                          const LockWait& wait) {
    auto db = std::make_unique<SqliteDatabase>(path.string(), wait, true);
    db->Exec(kConnection);
    if (KindOf(*db) != Kind::Index) {
        throw SqliteError(path.string() + " holds no voice index of this version", 0);
    }
    return db;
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
    if (application != kApplicationId) {
        return Kind::Foreign;
    }
    return version == kSchemaVersion  ? Kind::Index
           : version < kSchemaVersion ? Kind::Outdated
                                      : Kind::Foreign;
}

bool IndexFile::Prepare(SqliteDatabase& db) {
    // Looked at before anything is written: a file of someone else's is set aside untouched, and
    // a ready one needs no lock, which a stopped program may hold.
    const Kind found = KindOf(db);
    if (found == Kind::Foreign) {
        return false;
    }
    // A bank's row (6 kB) lies whole in a page, read where it lies rather than gathered from
    // overflow pages. The page size holds only for a new file.
    db.Exec("PRAGMA page_size=16384");
    UseWal(db);
    db.Exec(kConnection);
    if (found == Kind::Index) {
        return true;
    }
    SqliteTransaction transaction(db);
    // Another program may have made the tables in the meantime.
    const Kind kind = KindOf(db);
    if (kind == Kind::Empty || kind == Kind::Outdated) {
        db.Exec(kDropSchema);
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
