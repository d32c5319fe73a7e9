/*
 * Checks how IndexFile opens the SQLite index. Three kinds of file are renamed to a numbered
 * .broken-N name and the index is built afresh: a file that is no database, a database of another
 * layout, and one with a damaged page. A file with the application id but an earlier user_version
 * is instead emptied in place. Other tests cover the default path taken from XDG_CACHE_HOME or
 * HOME, the WAL journal mode, and two threads opening a new file together without error or
 * anything set aside.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "LibraryFolder.h"
#include "library/IndexFile.h"
#include "library/SqliteDatabase.h"

namespace {

namespace fs = std::filesystem;

// The whole file as a string of bytes; a file that cannot be opened gives an empty string.
std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class IndexFileTest : public LibraryFolder {
protected:
    // Every test starts from this one bank with a single voice named Alpha.
    void SetUp() override { WriteBank("banks/a.s1v", "voice I1-001 Pf \"Alpha\"\n"); }
    // A fresh index over the banks must find the voice, whatever the file held before.
    void ExpectRebuilt(const std::string& formerBytes) {
        VoiceIndex index(kIndexFile);
        index.Update({"banks"});
        EXPECT_EQ(Rows(index, "alpha"), std::vector<std::string>{"banks/a.s1v I1-001 Pf Alpha"});
        // Each test runs in its own fresh scratch folder, so the first name taken is the path plus
        // .broken-1.
        const std::string aside = std::string(kIndexFile) + ".broken-1";
        EXPECT_EQ(index.SetAside(), std::vector<std::string>{aside});
        // Equal bytes show that the file was moved aside as it was, not opened and rewritten
        // first.
        EXPECT_TRUE(Contents(aside) == formerBytes) << "the file set aside was changed";
    }
};

TEST_F(IndexFileTest, FileOfOtherBytesIsSetAsideAndRebuilt) {
    fs::create_directories("cache");
    // Twenty thousand bytes of 'x' are no SQLite database at all.
    const std::string garbage(20000, 'x');
    std::ofstream(kIndexFile, std::ios::binary) << garbage;
    ExpectRebuilt(garbage);
}

TEST_F(IndexFileTest, ForeignDatabaseIsSetAsideAndRebuilt) {
    fs::create_directories("cache");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(kIndexFile, &db), SQLITE_OK);
    // A table named bank, without the index's columns or application id: a database, but not one
    // this program made.
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE bank (x); INSERT INTO bank VALUES (1)", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    // Contents are read before any index opens the file, so the bytes compared are those of the
    // foreign database.
    ExpectRebuilt(Contents(kIndexFile));
}

// Damage found only once the bank table is read: the scan that found it starts afresh.
TEST_F(IndexFileTest, DamagedPageIsSetAsideAndRebuilt) {
    {
        VoiceIndex index(kIndexFile);
        index.Update({"banks"});
    }  // the last connection folds the log back into the file
    // With no -wal file left, every page is in the main file, so the overwrite below cannot be
    // undone by a log.
    ASSERT_FALSE(fs::exists(std::string(kIndexFile) + "-wal"));
    std::string bytes = Contents(kIndexFile);
    ASSERT_GT(bytes.size(), 2u * 16384u);
    // Everything from 100 bytes past offset 16384 is overwritten, while the first 16384 bytes,
    // with the header, stay whole. The file still opens as a database.
    std::fill(bytes.begin() + 16384 + 100, bytes.end(), '\xA5');
    std::ofstream(kIndexFile, std::ios::binary) << bytes;
    ExpectRebuilt(bytes);
}

// An index an earlier version made holds only what the banks give again: it is emptied and
// filled afresh, not set aside as damaged.
TEST_F(IndexFileTest, EarlierVersionIsEmptiedInPlace) {
    fs::create_directories("cache");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(kIndexFile, &db), SQLITE_OK);
    // The application id matches but user_version is 1, and the bank table has other columns than
    // the current layout.
    const std::string earlier =
        "CREATE TABLE bank (path BLOB, folded BLOB); PRAGMA application_id=" +
        std::to_string(IndexFile::kApplicationId) + "; PRAGMA user_version=1";
    ASSERT_EQ(sqlite3_exec(db, earlier.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    VoiceIndex index(kIndexFile);
    index.Update({"banks"});
    EXPECT_EQ(Rows(index, "alpha"), std::vector<std::string>{"banks/a.s1v I1-001 Pf Alpha"});
    EXPECT_TRUE(index.SetAside().empty());
}

TEST_F(IndexFileTest, SetAsideNeverReplacesAnEarlierOne) {
    fs::create_directories("cache");
    std::ofstream(kIndexFile) << "first";
    // Each SetAside takes the next free number, so the second file goes to .broken-2 and .broken-1
    // keeps "first".
    EXPECT_EQ(IndexFile::SetAside(kIndexFile), std::string(kIndexFile) + ".broken-1");
    std::ofstream(kIndexFile) << "second";
    EXPECT_EQ(IndexFile::SetAside(kIndexFile), std::string(kIndexFile) + ".broken-2");
    EXPECT_EQ(Contents(std::string(kIndexFile) + ".broken-1"), "first");
    EXPECT_EQ(Contents(std::string(kIndexFile) + ".broken-2"), "second");
}

TEST_F(IndexFileTest, OpensInWalModeUnderTheCacheFolder) {
    // Both variables point into the scratch folder, and the default path is derived from them.
    m_Folder.PointAt("HOME", "home");
    m_Folder.PointAt("XDG_CACHE_HOME", "xdg");
    EXPECT_EQ(IndexFile::DefaultPath(), Absolute("xdg/Sonavist/voices.sqlite"));
    // An XDG_CACHE_HOME that is not absolute is passed over in favour of HOME/.cache.
    setenv("XDG_CACHE_HOME", "relative/is/ignored", 1);
    EXPECT_EQ(IndexFile::DefaultPath(), Absolute("home/.cache/Sonavist/voices.sqlite"));
    {
        // A default-constructed index uses DefaultPath; closing it here lets a separate connection
        // read the mode below.
        VoiceIndex index;
        index.Update({"banks"});
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(IndexFile::DefaultPath().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    // In SQLite the WAL journal mode is stored in the file, so a new connection reports it.
    sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &statement, nullptr);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), "wal");
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

// Two connections making the index at once (a window's search and its scan, or two programs):
// neither takes the other's half-made file for someone else's, nor gives up on its switch to WAL.
TEST_F(IndexFileTest, TwoMakingTheFileAtOnceShareIt) {
    // Two hundred rounds, each on a new path, repeat the race between two first opens of the same
    // file.
    for (int round = 0; round < 200; ++round) {
        const std::string file = "fresh/" + std::to_string(round) + "/voices.sqlite";
        std::vector<std::string> aside[2];
        std::string errors[2];
        std::vector<std::thread> openers;
        for (int i = 0; i < 2; ++i) {
            openers.emplace_back([&, i] {
                try {
                    IndexFile::Open(file, aside[i]);
                } catch (const std::exception& error) {
                    errors[i] = error.what();
                }
            });
        }
        for (std::thread& opener : openers) {
            opener.join();
        }
        // Neither opener may take the other's half-made file for a foreign one and set it aside.
        ASSERT_TRUE(aside[0].empty() && aside[1].empty()) << "round " << round;
        ASSERT_EQ(errors[0] + errors[1], "") << "round " << round;
    }
}

}  // namespace
