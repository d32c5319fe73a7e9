/*
 * Checks the Windows file layer on real files in a temporary folder named after the process.
 * AtomicFile::Replace is checked for byte-exact writes, kept attributes, errno on failure and no
 * leftover temporary. FileStatus, FolderEntries, LogFile and LogicalDrives are each checked on a
 * few cases.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/AtomicFile.h"
#include "platform/FileStatus.h"
#include "platform/FolderEntries.h"
#include "platform/LogFile.h"
#include "platform/LogicalDrives.h"

namespace {

std::string Contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

class WindowsFilesTest : public testing::Test {
protected:
    void SetUp() override {
        m_Dir = std::filesystem::temp_directory_path() /
                ("sonavist-" + std::to_string(GetCurrentProcessId()));
        std::filesystem::create_directories(m_Dir);
    }
    void TearDown() override {
        // Attributes are reset to normal first, so the read-only file one test makes does not stop
        // remove_all.
        for (const auto& entry : std::filesystem::directory_iterator(m_Dir)) {
            SetFileAttributesA(entry.path().string().c_str(), FILE_ATTRIBUTE_NORMAL);
        }
        std::filesystem::remove_all(m_Dir);
    }
    std::string Path(const char* name) const { return (m_Dir / name).string(); }
    bool Replace(const std::string& path, const std::string& bytes) {
        return AtomicFile::Replace(path, bytes.data(), bytes.size());
    }

    std::filesystem::path m_Dir;
};

TEST_F(WindowsFilesTest, ANewFileIsWrittenWholeWithItsBytesUnchanged) {
    // Newline, carriage return and Ctrl-Z bytes show whether any text-mode translation touched the
    // data.
    const std::string bytes("\xF0\x43\n\r\n\x1A\xF7", 7);
    ASSERT_TRUE(Replace(Path("new.syx"), bytes));
    EXPECT_EQ(Contents(Path("new.syx")), bytes);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_Dir), {}), 1)
        << "no temporary left";
}

TEST_F(WindowsFilesTest, AnExistingFileIsReplacedKeepingItsAttributes) {
    Write(Path("old.syx"), "a much longer old text");
    SetFileAttributesA(Path("old.syx").c_str(), FILE_ATTRIBUTE_HIDDEN);
    // A shorter text replaces a longer one, so no old bytes may remain past its end.
    ASSERT_TRUE(Replace(Path("old.syx"), "new"));
    EXPECT_EQ(Contents(Path("old.syx")), "new");
    EXPECT_TRUE(GetFileAttributesA(Path("old.syx").c_str()) & FILE_ATTRIBUTE_HIDDEN);
}

TEST_F(WindowsFilesTest, AFailedWriteChangesNothingAndSaysWhy) {
    std::filesystem::create_directory(Path("folder"));
    errno = 0;
    // A folder as target gives EISDIR and a missing parent folder ENOENT.
    EXPECT_FALSE(Replace(Path("folder"), "x"));
    EXPECT_EQ(errno, EISDIR);
    errno = 0;
    EXPECT_FALSE(Replace(Path("missing\\x.syx"), "x"));
    EXPECT_EQ(errno, ENOENT);
    Write(Path("locked.syx"), "kept");
    SetFileAttributesA(Path("locked.syx").c_str(), FILE_ATTRIBUTE_READONLY);
    // The read-only file is kept; two entries, the folder and this file, mean no temporary was
    // left.
    EXPECT_FALSE(Replace(Path("locked.syx"), "x"));
    EXPECT_EQ(Contents(Path("locked.syx")), "kept");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_Dir), {}), 2);
}

TEST_F(WindowsFilesTest, TheNullDeviceTakesTheBytesInPlace) {
    // The null device is written in place rather than replaced through a temporary file.
    EXPECT_TRUE(Replace("NUL", "x"));
}

TEST_F(WindowsFilesTest, StatusKnowsKindSizeAndOneIdentityPerFile) {
    Write(Path("bank.s1v"), std::string(1234, 'v'));
    const FileStatus file = FileStatus::Of(Path("bank.s1v"));
    EXPECT_EQ(file.type, FileStatus::Type::Regular);
    EXPECT_EQ(file.size, 1234);
    EXPECT_GT(file.modifiedNs, 0);
    // The same file reached through a path with /./ must give the same device and file identity.
    const FileStatus again = FileStatus::Of(m_Dir.string() + "/./bank.s1v");
    EXPECT_EQ(std::make_pair(again.device, again.file), std::make_pair(file.device, file.file));
    EXPECT_EQ(FileStatus::Of(m_Dir.string()).type, FileStatus::Type::Folder);
    const FileStatus missing = FileStatus::Of(Path("none"));
    EXPECT_EQ(missing.type, FileStatus::Type::Missing);
    EXPECT_EQ(missing.error, ENOENT);
}

TEST_F(WindowsFilesTest, FolderEntriesLeaveOutHiddenNames) {
    Write(Path("bank.s1v"), "x");
    Write(Path(".hidden"), "x");
    std::filesystem::create_directory(Path("sub"));
    // Names starting with a dot are left out; the order is not fixed, so it is sorted first.
    auto entries = FolderEntries::List(m_Dir.string());
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.name < b.name; });
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "bank.s1v");
    EXPECT_FALSE(entries[0].folder);
    EXPECT_EQ(entries[1].name, "sub");
    EXPECT_TRUE(entries[1].folder);
}

TEST_F(WindowsFilesTest, TheLogStartsAfreshOrAppends) {
    const std::string log = Path("Sonavist.log");
    for (const auto& [append, expected] :
         {std::pair{false, "one\n"}, std::pair{true, "one\ntwo\n"}}) {
        std::FILE* file = LogFile::Open(log.c_str(), append);
        ASSERT_NE(file, nullptr);
        std::fputs(append ? "two\n" : "one\n", file);
        std::fclose(file);
        EXPECT_EQ(Contents(log), expected) << "binary: no carriage returns";
    }
}

TEST(LogicalDrivesTest, TheSystemDriveIsAFixedRoot) {
    const auto volumes = LogicalDrives().Volumes();
    const auto c = std::find_if(volumes.begin(), volumes.end(),
                                [](const Volume& volume) { return volume.path == "C:\\"; });
    ASSERT_NE(c, volumes.end());
    EXPECT_EQ(c->name, "C:");
    EXPECT_EQ(c->kind, VolumeKind::Fixed);
}

}  // namespace
