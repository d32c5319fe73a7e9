#pragma once

#include <atomic>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct FileStatus;

// A voice file found on disk: a bank or a file of voice dumps, both called banks here. One of
// those names that is no regular file carries a problem instead.
struct FoundBank {
    std::string path;
    int64_t size = 0;
    int64_t mtimeNs = 0;
    // Banks unpacked from one archive share size and time: the file's identity and change time
    // tell two of them apart when they swap places.
    int64_t ctimeNs = 0;
    uint64_t device = 0;
    uint64_t inode = 0;
    std::string problem;
};

// A folder that could not be read, or a bank that could not be.
struct ScanProblem {
    std::string path;
    std::string text;
};

// Finds the voice files (IsVoiceFileName) under folders, following symbolic links but entering
// each folder once, so a link loop ends and a mount never leads into itself. File systems that
// hold no files (/proc, /sys, /dev, /run and the like mounted anywhere) are not entered unless
// the walk starts in one.
class FolderWalk {
public:
    explicit FolderWalk(const std::atomic<bool>* cancel) : m_Cancel(cancel) {}

    // Adds the banks under the folder; false when cancelled.
    bool Walk(const std::string& folder);

    std::vector<FoundBank> m_Banks;
    std::vector<ScanProblem> m_Problems;

    // A bank ("*.s1v") or a file of voice dumps ("*.syx", "*.mid"), in any case.
    static bool IsVoiceFileName(std::string_view name);

private:
    struct Pending {
        std::string path;
        uint64_t device;
    };

    void Visit(const Pending& folder, std::vector<Pending>& pending);
    // parent: the device of the folder holding the entry.
    void AddEntry(const std::string& path, std::string_view name, const FileStatus& info,
                  uint64_t parent, std::vector<Pending>& pending);

    const std::atomic<bool>* m_Cancel;
    std::set<std::pair<uint64_t, uint64_t>> m_Visited;  // device, inode
};
