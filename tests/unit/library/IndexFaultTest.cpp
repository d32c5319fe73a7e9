// What goes wrong around the index file: a lock held by a stopped program, a file that cannot be
// written, damage found only by a search.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "LibraryFolder.h"
#include "library/SqliteDatabase.h"
#include "library/SqliteStatement.h"

namespace {

namespace fs = std::filesystem;

class IndexFaultTest : public LibraryFolder {
protected:
    void SetUp() override {
        WriteBank("banks/a.s1v", "voice I1-001 Pf \"Alpha\"\ncommon 3\nelement 0 5\n");
    }
    static std::vector<std::string> Alpha() { return {"banks/a.s1v I1-001 Pf Alpha"}; }
};

// Another program holds the write lock and does not let go: the wait is told about, then given
// up with the file and the reason named.
TEST_F(IndexFaultTest, LockHeldByAnotherProgramIsWaitedForWithinABound) {
    VoiceIndex(kIndexFile).Update({"banks"});
    SqliteDatabase holder(kIndexFile, 0);
    holder.Exec("BEGIN IMMEDIATE");
    std::vector<std::string> notices;
    LockWait wait{50, 400, [&](const std::string& text) { notices.push_back(text); }};
    WriteBank("banks/b.s1v", "voice I1-001 Pf \"Beta\"\n");
    VoiceIndex index(kIndexFile, wait);
    try {
        index.Update({"banks"});
        ADD_FAILURE() << "the scan did not give up";
    } catch (const std::exception& error) {
        EXPECT_EQ(std::string(error.what()),
                  "cannot use the voice index cache/voices.sqlite: another program has held it "
                  "locked for 0.4 s");
    }
    EXPECT_EQ(notices, std::vector<std::string>{
                           "waiting for cache/voices.sqlite, which another program holds locked"});
    // Reading needs no lock in the log's mode: the search answers from what is there.
    EXPECT_EQ(Rows(index, ""), Alpha());
}

// Files cannot grow, as on a full disk: the scan cannot write, and the search answers from what the
// file held, with a warning that names it and the system's reason.
TEST_F(IndexFaultTest, IndexThatCannotBeWrittenAnswersFromWhatItHolds) {
    VoiceIndex(kIndexFile).Update({"banks"});
    WriteBank("banks/b.s1v", "voice I1-001 Pf \"Beta\"\n");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        // Room for the shared-memory file, not for a batch of banks in the log.
        const rlimit little{32768, RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &little);
        VoiceIndex index(kIndexFile);
        index.Update({"banks"});
        // SQLite reports the failed write as an I/O error without the system's number.
        const std::vector<std::string> warned = {
            "cannot write the voice index cache/voices.sqlite: disk I/O error; the answers are "
            "what it held"};
        const bool good = Rows(index, "") == Alpha() && index.Warnings() == warned;
        _exit(good ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(IndexFaultTest, FolderInPlaceOfTheIndexIsNamedWithTheReason) {
    fs::create_directories(kIndexFile);
    try {
        VoiceIndex index(kIndexFile);
        ADD_FAILURE() << "a folder was opened as the index";
    } catch (const std::exception& error) {
        EXPECT_EQ(std::string(error.what()),
                  "cannot use the voice index cache/voices.sqlite: Is a directory");
    }
}

// The scan reads only paths and times; a search reads the voices too and finds them damaged. The
// file is set aside, the folders scanned into a new one, and the same search answers.
TEST_F(IndexFaultTest, DamageFoundBySearchIsRebuiltInTheSameRun) {
    for (int bank = 0; bank < 8; ++bank) {
        WriteBank("banks/z" + std::to_string(bank) + ".s1v", "voice I1-001 Pf \"Zeta\"\n");
    }
    VoiceIndex index(kIndexFile);
    index.Update({"banks"});
    {
        SqliteDatabase other(kIndexFile, 0);
        other.Exec("UPDATE bank SET names = x'00' WHERE path = (SELECT max(path) FROM bank)");
    }
    EXPECT_EQ(Rows(index, "zeta").size(), 8u);
    EXPECT_EQ(index.SetAside().size(), 1u);
}

}  // namespace
