#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

const std::string kBytes = "new bytes\n";

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

mode_t ModeOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// Files other than the ones a case names: a temporary file left behind.
int OtherFiles(std::initializer_list<std::string> named) {
    int others = 0;
    for (const auto& entry : fs::directory_iterator(".")) {
        const std::string name = entry.path().filename().string();
        others += std::find(named.begin(), named.end(), name) == named.end() ? 1 : 0;
    }
    return others;
}

struct ReplaceCase {
    const char* name;
    std::function<void()> before;  // what stands at "out" and beside it
    const char* written;           // the file that must hold the bytes afterwards
    const char* link;              // a link that must still be a link afterwards, or empty
    mode_t mode;                   // of the written file
};

void PrintTo(const ReplaceCase& c, std::ostream* os) {
    *os << c.name;
}

class AtomicFileTest : public testing::TestWithParam<ReplaceCase> {
protected:
    void SetUp() override { m_Folder.MakeCurrent(); }
    ScratchFolder m_Folder{"atomic-file-" + std::string(GetParam().name)};
};

TEST_P(AtomicFileTest, WritesTheTargetWholeAndKeepsWhatStandsAroundIt) {
    const ReplaceCase& c = GetParam();
    const mode_t mask = umask(022);
    c.before();
    ASSERT_TRUE(AtomicFile::Replace("out", kBytes.data(), kBytes.size())) << std::strerror(errno);
    umask(mask);
    EXPECT_EQ(Read(c.written), kBytes);
    EXPECT_EQ(ModeOf(c.written), c.mode);
    if (*c.link) {
        EXPECT_TRUE(fs::is_symlink(c.link));
    }
    EXPECT_EQ(OtherFiles({"out", "dir", "target", "second"}), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, AtomicFileTest,
    testing::Values(ReplaceCase{"newFile", [] {}, "out", "", 0644},
                    ReplaceCase{"privateFile",
                                [] {
                                    Write("out", "old");
                                    chmod("out", 0600);
                                },
                                "out", "", 0600},
                    ReplaceCase{"executableFile",
                                [] {
                                    Write("out", "a much longer old text than the new one");
                                    chmod("out", 0750);
                                },
                                "out", "", 0750},
                    ReplaceCase{"linkToFile",
                                [] {
                                    Write("target", "old");
                                    chmod("target", 0640);
                                    fs::create_symlink("target", "out");
                                },
                                "target", "out", 0640},
                    ReplaceCase{"linkIntoFolder",
                                [] {
                                    fs::create_directory("dir");
                                    Write("dir/target", "old");
                                    fs::create_symlink("dir/target", "out");
                                },
                                "dir/target", "out", 0644},
                    ReplaceCase{"chainOfLinks",
                                [] {
                                    fs::create_symlink("second", "out");
                                    fs::create_symlink("target", "second");
                                    Write("target", "old");
                                },
                                "target", "second", 0644},
                    ReplaceCase{"danglingLink", [] { fs::create_symlink("target", "out"); },
                                "target", "out", 0644},
                    // Written in place, as a redirection keeps the links: the other name sees it.
                    ReplaceCase{"hardLinked",
                                [] {
                                    Write("out", "a much longer old text than the new one");
                                    chmod("out", 0640);
                                    fs::create_hard_link("out", "second");
                                },
                                "second", "", 0640}),
    [](const auto& info) { return std::string(info.param.name); });

class AtomicFileKindTest : public testing::Test {
protected:
    void SetUp() override { m_Folder.MakeCurrent(); }
    ScratchFolder m_Folder{"atomic-file-kinds"};
};

// A named pipe gets the bytes as a redirection would give them, and stays a pipe.
TEST_F(AtomicFileKindTest, ANamedPipeIsWrittenDirectly) {
    ASSERT_EQ(mkfifo("out", 0600), 0);
    const int reader = open("out", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_TRUE(AtomicFile::Replace("out", kBytes.data(), kBytes.size()));
    std::string got(64, '\0');
    const ssize_t length = read(reader, got.data(), got.size());
    close(reader);
    ASSERT_GT(length, 0);
    got.resize(static_cast<size_t>(length));
    EXPECT_EQ(got, kBytes);
    EXPECT_EQ(fs::status("out").type(), fs::file_type::fifo);
    // Nothing reads it now: refused at once rather than waiting for a reader for good.
    EXPECT_FALSE(AtomicFile::Replace("out", kBytes.data(), kBytes.size()));
    EXPECT_EQ(errno, ENXIO);
    EXPECT_EQ(fs::status("out").type(), fs::file_type::fifo);
}

TEST_F(AtomicFileKindTest, FailuresLeaveEverythingAsItWas) {
    fs::create_directory("dir");
    errno = 0;
    EXPECT_FALSE(AtomicFile::Replace("dir", kBytes.data(), kBytes.size()));
    EXPECT_EQ(errno, EISDIR);
    EXPECT_TRUE(fs::is_directory("dir"));

    EXPECT_FALSE(AtomicFile::Replace("missing/out", kBytes.data(), kBytes.size()));
    EXPECT_EQ(errno, ENOENT);

    fs::create_symlink("loop", "out");
    fs::create_symlink("out", "loop");
    EXPECT_FALSE(AtomicFile::Replace("out", kBytes.data(), kBytes.size()));
    EXPECT_EQ(errno, ELOOP);
    EXPECT_TRUE(fs::is_symlink("out"));
    EXPECT_EQ(OtherFiles({"dir", "out", "loop"}), 0);
}

// The longest name the system allows still has room for the temporary file beside it.
TEST_F(AtomicFileKindTest, ANameOfTheLongestLengthIsWritten) {
    const std::string name(NAME_MAX - 5, 'n');
    ASSERT_TRUE(AtomicFile::Replace(name + ".syx", kBytes.data(), kBytes.size()))
        << std::strerror(errno);
    EXPECT_EQ(Read(name + ".syx"), kBytes);
    EXPECT_EQ(OtherFiles({name + ".syx"}), 0);
}

// Runs a step in a child process, as a plain user when asked and the tests run as root (the
// rules of permissions apply only to others), after setting its limits. Its exit status is the
// errno of the step's failure, 0 when the step succeeded.
class ChildProcess {
public:
    ChildProcess() {
        const passwd* nobody = getpwnam("nobody");
        m_User = geteuid() != 0 ? geteuid() : nobody ? nobody->pw_uid : 65534;
        m_Group = geteuid() != 0 ? getegid() : nobody ? nobody->pw_gid : 65534;
    }
    uid_t User() const { return m_User; }
    gid_t Group() const { return m_Group; }

    int Run(
        const std::function<bool()>& step, bool asUser,
        const std::function<void()>& limits = [] {}) const {
        const pid_t child = fork();
        if (child == 0) {
            limits();
            const bool dropped =
                !asUser || geteuid() != 0 || (setgid(m_Group) == 0 && setuid(m_User) == 0);
            _exit(!dropped ? 255 : step() ? 0 : errno);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 254;
    }

private:
    uid_t m_User;
    gid_t m_Group;
};

struct PermissionCase {
    const char* name;
    mode_t folderMode;  // of the folder, which the user does not own when the tests run as root
    mode_t fileMode;    // of "out", the user's unless fileOfRoot, holding "old"
    bool fileOfRoot;    // needs root to set up
    int error;          // errno of the refusal, 0 when written
};

void PrintTo(const PermissionCase& c, std::ostream* os) {
    *os << c.name;
}

class AtomicFilePermissionTest : public testing::TestWithParam<PermissionCase> {
protected:
    ScratchFolder m_Folder{"atomic-file-" + std::string(GetParam().name)};
    ChildProcess m_Child;
};

// What a shell redirection would do to "out", Sonavist does: refused where the shell refuses,
// written in place (same file, owner and mode) where the folder or the owner keeps a new file
// from standing in for it.
TEST_P(AtomicFilePermissionTest, WritesWhatAShellWouldWriteAndRefusesTheRest) {
    const PermissionCase& c = GetParam();
    if (c.fileOfRoot && geteuid() != 0) {
        GTEST_SKIP() << "only root can give the file to another user";
    }
    const std::string dir = m_Folder.File("dir");
    const std::string out = dir + "/out";
    fs::create_directory(dir);
    Write(out, "old");
    ASSERT_EQ(chmod(m_Folder.Path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(out.c_str(), c.fileMode), 0);
    if (!c.fileOfRoot && geteuid() == 0) {
        ASSERT_EQ(chown(out.c_str(), m_Child.User(), m_Child.Group()), 0);
    }
    ASSERT_EQ(chmod(dir.c_str(), c.folderMode), 0);
    struct stat before {};
    ASSERT_EQ(stat(out.c_str(), &before), 0);

    const int error =
        m_Child.Run([&] { return AtomicFile::Replace(out, kBytes.data(), kBytes.size()); }, true);

    chmod(dir.c_str(), 0755);
    EXPECT_EQ(error, c.error) << std::strerror(error);
    EXPECT_EQ(Read(out), c.error ? "old" : kBytes);
    struct stat after {};
    ASSERT_EQ(stat(out.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

INSTANTIATE_TEST_SUITE_P(Users, AtomicFilePermissionTest,
                         testing::Values(PermissionCase{"writeProtected", 0777, 0444, false,
                                                        EACCES},
                                         PermissionCase{"inFolderOfOthers", 0555, 0644, false, 0},
                                         PermissionCase{"ofAnotherOwner", 0777, 0666, true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A write in place that fails part way is reported, not taken for done.
TEST_F(AtomicFileKindTest, AFailedWriteInPlaceIsReported) {
    Write("out", "old");
    fs::create_hard_link("out", "second");
    const std::string big(4096, 'b');
    const int error = ChildProcess().Run(
        [&] { return AtomicFile::Replace("out", big.data(), big.size()); }, false,
        [] {
            // The file may grow to 100 bytes: the write runs into the limit, as into a full disk.
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{100, 100};
            setrlimit(RLIMIT_FSIZE, &limit);
        });
    EXPECT_EQ(error, EFBIG) << std::strerror(error);
    EXPECT_TRUE(fs::equivalent("out", "second"));
}

}  // namespace
