/*
 * Runs VoiceIndex::Update over a banks folder and checks which files are read again and which
 * count as unchanged or removed. Files are read again when changed, added, renamed, swapped or on
 * record as a problem. Other tests cover what is recorded as a file or folder problem and how link
 * loops, folders too deep to open, missing folders and virtual file systems are handled. The rest
 * check what searches see during a scan, after a cancel and after two processes scan at once.
 * Results are compared as the "path slot code name" rows that LibraryFolder builds.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "LibraryFolder.h"
#include "platform/VirtualFolder.h"

namespace {

namespace fs = std::filesystem;

// Bank text with one voice; the common and element lines are the same for every name, so banks
// differ only in the name.
std::string OneVoice(const std::string& name) {
    return "voice I1-001 Pf \"" + name + "\"\ncommon 7\nelement 0 9\n";
}

class IndexScanTest : public LibraryFolder {
protected:
    // Writes a bank whose only voice has this name; its time moves on, as an editor's save does.
    void Save(const std::string& path, const std::string& name) {
        // A rewrite of an existing file gets its former time plus one second, so it never shows
        // the same time as before.
        const bool existed = fs::exists(path);
        const auto before = existed ? fs::last_write_time(path) : fs::file_time_type();
        WriteBank(path, OneVoice(name));
        if (existed) {
            fs::last_write_time(path, before + std::chrono::seconds(1));
        }
    }

    // Each scan covers banks only and returns the counts of files read, unchanged and removed,
    // with folder problems and a cancel flag.
    ScanReport Scan() { return m_Index.Update({"banks"}); }

    std::vector<std::string> Problems() {
        std::vector<std::string> lines;
        // Problem paths are absolute; made relative to the scratch folder, they compare with fixed
        // text.
        const std::string base = Absolute(".");
        for (const ScanProblem& problem : m_Index.Problems({"banks"})) {
            lines.push_back(fs::path(problem.path).lexically_relative(base).string() + ": " +
                            problem.text);
        }
        return lines;
    }

    VoiceIndex m_Index{kIndexFile};
};

TEST_F(IndexScanTest, ReadsOnlyWhatChanged) {
    Save("banks/a.s1v", "Alpha");
    Save("banks/b.S1V", "Beta");
    Save("banks/deep/er/c.s1v", "Gamma");
    // Only .s1v names count, in any letter case, so b.S1V is read and the .txt file is not: three
    // reads.
    Save("banks/not-a-bank.txt", "Delta");
    ScanReport report = Scan();
    EXPECT_EQ(report.read, 3u);
    EXPECT_EQ(Rows(m_Index, ""),
              (std::vector<std::string>{"banks/a.s1v I1-001 Pf Alpha", "banks/b.S1V I1-001 Pf Beta",
                                        "banks/deep/er/c.s1v I1-001 Pf Gamma"}));

    // Nothing changed: all three are unchanged and none is read.
    report = Scan();
    EXPECT_EQ(report.read, 0u);
    EXPECT_EQ(report.unchanged, 3u);

    Save("banks/a.s1v", "Alpha Two");                        // changed
    Save("banks/d.s1v", "Epsilon");                          // added
    fs::remove("banks/b.S1V");                               // removed
    fs::rename("banks/deep/er/c.s1v", "banks/deep/c2.s1v");  // renamed
    report = Scan();
    // Reads are the changed a, the new d and the renamed c2, which makes 3; removed counts b and
    // the old path of c, which makes 2.
    EXPECT_EQ(report.read, 3u);
    EXPECT_EQ(report.unchanged, 0u);
    EXPECT_EQ(report.removed, 2u);
    EXPECT_EQ(Rows(m_Index, ""), (std::vector<std::string>{"banks/a.s1v I1-001 Pf Alpha Two",
                                                           "banks/d.s1v I1-001 Pf Epsilon",
                                                           "banks/deep/c2.s1v I1-001 Pf Gamma"}));
}

TEST_F(IndexScanTest, ProblemsAreRecordedAndLookedAtAgain) {
    Save("banks/good.s1v", "Good");
    // A file with a bank's name but too few bytes to be one.
    std::ofstream("banks/short.s1v") << "too short";
    fs::create_symlink("nowhere.s1v", "banks/dangling.s1v");
    ASSERT_EQ(mkfifo("banks/pipe.s1v", 0600), 0);
    // A folder named like a bank is walked into, not reported, while the dangling link and the
    // pipe are not regular files.
    Save("banks/Folder.s1v/inner.s1v", "Inner");
    const ScanReport report = Scan();
    // All three failures are file problems; no folder is a problem.
    EXPECT_TRUE(report.folderProblems.empty());
    EXPECT_EQ(Problems(), (std::vector<std::string>{"banks/dangling.s1v: Not a regular file",
                                                    "banks/pipe.s1v: Not a regular file",
                                                    "banks/short.s1v: Cannot read voice file #1"}));
    EXPECT_EQ(Rows(m_Index, ""),
              (std::vector<std::string>{"banks/Folder.s1v/inner.s1v I1-001 Pf Inner",
                                        "banks/good.s1v I1-001 Pf Good"}));

    // A problem keeps no time to compare: the file is tried again, and a mended one is read.
    const auto time = fs::last_write_time("banks/short.s1v");
    Save("banks/short.s1v", "Mended");
    // The mended file gets its old time back, so only its record as a problem makes the scan read
    // it.
    fs::last_write_time("banks/short.s1v", time);
    // Three read again: the mended file and the two still-failing ones. good.s1v and inner.s1v are
    // unchanged.
    EXPECT_EQ(Scan().read, 3u);
    EXPECT_EQ(Rows(m_Index, "mended"),
              (std::vector<std::string>{"banks/short.s1v I1-001 Pf Mended"}));
    // The dangling link and the pipe remain problems.
    EXPECT_EQ(Problems().size(), 2u);
}

TEST_F(IndexScanTest, UnreadableFileIsAProblem) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "root reads any file";
    }
    Save("banks/locked.s1v", "Locked");
    // With no permission bits, opening fails for any user but root, whom the check above skips.
    fs::permissions("banks/locked.s1v", fs::perms::none);
    Scan();
    EXPECT_EQ(Problems(),
              (std::vector<std::string>{"banks/locked.s1v: Cannot open input file #1"}));
}

// Banks unpacked from one archive share size and time; two that swap places are still told apart.
TEST_F(IndexScanTest, BanksThatSwapPlacesAreReadAgain) {
    Save("banks/a.s1v", "Alpha");
    Save("banks/b.s1v", "Beta");
    const auto time = fs::last_write_time("banks/a.s1v");
    // Both banks get the same time, so after the swap each path shows the time it had before; the
    // scan must still read both.
    fs::last_write_time("banks/b.s1v", time);
    Scan();
    fs::rename("banks/a.s1v", "banks/t.s1v");
    fs::rename("banks/b.s1v", "banks/a.s1v");
    fs::rename("banks/t.s1v", "banks/b.s1v");
    EXPECT_EQ(Scan().read, 2u);
    EXPECT_EQ(Rows(m_Index, ""), (std::vector<std::string>{"banks/a.s1v I1-001 Pf Beta",
                                                           "banks/b.s1v I1-001 Pf Alpha"}));
}

// Deeper than a path may be long: the folders there cannot be opened by name, and say so.
TEST_F(IndexScanTest, FolderTooDeepToOpenIsReported) {
    Save("banks/a.s1v", "Alpha");
    const std::string step(200, 'd');
    // Twenty-two steps of 200 characters make a path of over 4400 characters, beyond Linux's usual
    // PATH_MAX of 4096.
    constexpr int kSteps = 22;
    // Folders are made one chdir at a time, as a mkdir on the full path would fail on its length
    // too.
    ASSERT_EQ(chdir("banks"), 0);
    for (int i = 0; i < kSteps; ++i) {
        ASSERT_EQ(mkdir(step.c_str(), 0755), 0);
        ASSERT_EQ(chdir(step.c_str()), 0);
    }
    m_Folder.MakeCurrent();
    const ScanReport report = Scan();
    ASSERT_EQ(report.folderProblems.size(), 1u);
    EXPECT_EQ(report.folderProblems[0].text, "Cannot open folder: File name too long");
    EXPECT_EQ(Rows(m_Index, ""), (std::vector<std::string>{"banks/a.s1v I1-001 Pf Alpha"}));
    // Removed step by step: no path names the deepest folders.
    ASSERT_EQ(chdir("banks"), 0);
    // Down 21 steps to the parent of the deepest folder; each of the 22 rounds below then removes
    // one folder and climbs one, ending back in the scratch folder.
    for (int i = 0; i < kSteps - 1; ++i) {
        ASSERT_EQ(chdir(step.c_str()), 0);
    }
    for (int i = 0; i < kSteps; ++i) {
        ASSERT_EQ(rmdir(step.c_str()), 0);
        ASSERT_EQ(chdir(".."), 0);
    }
    m_Folder.MakeCurrent();
}

// A walk from the root never enters the kernel's views, nor a pseudo file system mounted
// elsewhere; a folder named by the user is entered whatever it is.
TEST_F(IndexScanTest, VirtualFileSystemsAreLeftOut) {
    struct stat root {};
    // The root's device is the reference; each of these folders that exists must count as virtual
    // against it.
    ASSERT_EQ(stat("/", &root), 0);
    for (const char* folder : {"/proc", "/sys", "/dev", "/run"}) {
        struct stat info {};
        if (stat(folder, &info) == 0) {
            EXPECT_TRUE(VirtualFolder::Is(folder, info.st_dev, root.st_dev)) << folder;
        }
    }
    struct stat self {};
    ASSERT_EQ(stat("/proc/self", &self), 0);
    // With 0 as the root's device, /proc/self is still known as virtual, whatever device the root
    // is on.
    EXPECT_TRUE(VirtualFolder::Is("/proc/self", self.st_dev, 0)) << "a proc mount anywhere";
    struct stat here {};
    ASSERT_EQ(stat(".", &here), 0);
    // The scratch folder, judged with the same 0, is not virtual.
    EXPECT_FALSE(VirtualFolder::Is(Absolute("."), here.st_dev, 0));
}

TEST_F(IndexScanTest, SymbolicLinkLoopEnds) {
    Save("banks/a.s1v", "Alpha");
    // up leads to the scratch folder and self back to banks, yet the scan ends and reads a.s1v
    // once.
    fs::create_directory_symlink("..", "banks/up");
    fs::create_directory_symlink(".", "banks/self");
    EXPECT_EQ(Scan().read, 1u);
    EXPECT_EQ(Rows(m_Index, ""), (std::vector<std::string>{"banks/a.s1v I1-001 Pf Alpha"}));
}

TEST_F(IndexScanTest, MissingFolderIsAProblemAndEmptiesItsPart) {
    Save("banks/a.s1v", "Alpha");
    Scan();
    // Moving the whole folder away makes the scan unable to open banks, and the one bank stored
    // under it is removed.
    fs::rename("banks", "elsewhere");
    const ScanReport report = Scan();
    ASSERT_EQ(report.folderProblems.size(), 1u);
    EXPECT_EQ(report.folderProblems[0].text, "Cannot open folder: No such file or directory");
    EXPECT_EQ(report.removed, 1u);
    EXPECT_TRUE(Rows(m_Index, "").empty());
}

// A search beside a scan of the same folder, on another connection: it answers at once with the
// batches the scan has stored so far.
TEST_F(IndexScanTest, SearchAnswersWhileAScanRuns) {
    // Two full batches plus one bank, so progress comes after each stored batch and once more at
    // the end.
    constexpr size_t kBanks = 2 * IndexScanner::kBatch + 1;
    for (size_t bank = 0; bank < kBanks; ++bank) {
        Save("banks/" + std::to_string(bank) + ".s1v", "Bank " + std::to_string(bank));
    }
    std::vector<size_t> seen;
    ScanControl control;
    // A new connection, on a thread joined inside the callback, searches while the scan waits
    // there. Its count must equal the banks read, so each batch is already visible to other
    // connections when progress reports it.
    control.progress = [&](const ScanProgress& progress) {
        std::thread search([&] {
            VoiceIndex other(kIndexFile);
            EXPECT_EQ(Rows(other, "bank").size(), progress.banksRead);
            seen.push_back(progress.banksRead);
        });
        search.join();
    };
    m_Index.Update({"banks"}, control);
    EXPECT_EQ(seen, (std::vector<size_t>{IndexScanner::kBatch, 2 * IndexScanner::kBatch, kBanks}));
}

TEST_F(IndexScanTest, CancelledScanWritesNothingHalfDone) {
    Save("banks/a.s1v", "Alpha");
    // Cancel is set before the scan begins, so the scan stops with nothing of a.s1v stored.
    const std::atomic<bool> cancel{true};
    ScanControl control;
    control.cancel = &cancel;
    EXPECT_TRUE(m_Index.Update({"banks"}, control).cancelled);
    EXPECT_TRUE(Rows(m_Index, "").empty());
    // The next scan reads a.s1v, so the cancelled one left no record of it.
    EXPECT_EQ(Scan().read, 1u);
}

// Two programs making the same index at once, each then searching it: both see every bank, and
// the file stays whole.
TEST_F(IndexScanTest, TwoProcessesScanningAtOnce) {
    constexpr int kBanks = 150;  // more than two batches, so the writers interleave
    for (int bank = 0; bank < kBanks; ++bank) {
        Save("banks/" + std::to_string(bank) + ".s1v", "Bank " + std::to_string(bank));
    }
    std::vector<pid_t> children;
    for (int child = 0; child < 2; ++child) {
        // Each child opens its own VoiceIndex after fork and reports through its exit code; _exit
        // skips the exit handlers inherited from the test process.
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            bool good = true;
            try {
                VoiceIndex index(kIndexFile);
                for (int round = 0; round < 3; ++round) {
                    index.Update({"banks"});
                    // Every round must find all 150 banks and set nothing aside as damaged.
                    good = good && Rows(index, "").size() == kBanks && index.SetAside().empty();
                }
            } catch (...) {
                good = false;
            }
            _exit(good ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // The parent's own scan then finds every bank unchanged, so what the children stored matches
    // the files.
    EXPECT_EQ(Scan().unchanged, static_cast<size_t>(kBanks));
    EXPECT_EQ(Rows(m_Index, "bank 14").size(), 11u);  // 14 and 140 to 149
    EXPECT_TRUE(m_Index.SetAside().empty());
    EXPECT_FALSE(fs::exists(std::string(kIndexFile) + ".broken-1"));
}

}  // namespace
