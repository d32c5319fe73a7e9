#include "library/FolderWalk.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>

namespace {

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

std::string Child(const std::string& folder, std::string_view name) {
    std::string path = folder;
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    return path.append(name);
}

int64_t Nanoseconds(const timespec& time) {
    return static_cast<int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

// The kernel's own views and the places where only it puts things.
constexpr std::array<const char*, 4> kSystemFolders = {"/proc", "/sys", "/dev", "/run"};
constexpr std::array<long, 18> kPseudoFileSystems = {PROC_SUPER_MAGIC,
                                                     SYSFS_MAGIC,
                                                     DEVPTS_SUPER_MAGIC,
                                                     CGROUP_SUPER_MAGIC,
                                                     CGROUP2_SUPER_MAGIC,
                                                     DEBUGFS_MAGIC,
                                                     TRACEFS_MAGIC,
                                                     SECURITYFS_MAGIC,
                                                     BPF_FS_MAGIC,
                                                     PSTOREFS_MAGIC,
                                                     HUGETLBFS_MAGIC,
                                                     BINFMTFS_MAGIC,
                                                     NSFS_MAGIC,
                                                     EFIVARFS_MAGIC,
                                                     SELINUX_MAGIC,
                                                     AUTOFS_SUPER_MAGIC,
                                                     0x19800202 /* mqueue */,
                                                     0x65735543 /* fusectl */};

}  // namespace

bool FolderWalk::IsVoiceFileName(std::string_view name) {
    if (name.size() < 4 || name[name.size() - 4] != '.') {
        return false;
    }
    std::string ext(name.substr(name.size() - 3));
    for (char& c : ext) {
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
    }
    return ext == "s1v" || ext == "syx" || ext == "mid";
}

bool FolderWalk::IsVirtual(const std::string& path, const struct stat& info, dev_t parent) {
    if (std::find(kSystemFolders.begin(), kSystemFolders.end(), path) != kSystemFolders.end()) {
        return true;
    }
    // Only where a mount begins can the kind of file system change.
    struct statfs kind {};
    return info.st_dev != parent && statfs(path.c_str(), &kind) == 0 &&
           std::find(kPseudoFileSystems.begin(), kPseudoFileSystems.end(),
                     static_cast<long>(kind.f_type)) != kPseudoFileSystems.end();
}

bool FolderWalk::Walk(const std::string& folder) {
    std::vector<Pending> pending;
    AddEntry(folder, {}, {AT_FDCWD, 0}, pending);
    while (!pending.empty()) {
        if (m_Cancel && m_Cancel->load()) {
            return false;
        }
        const Pending next = std::move(pending.back());
        pending.pop_back();
        Visit(next, pending);
    }
    return true;
}

void FolderWalk::Visit(const Pending& folder, std::vector<Pending>& pending) {
    const std::unique_ptr<DIR, DirCloser> dir(opendir(folder.path.c_str()));
    if (!dir) {
        m_Problems.push_back(
            {folder.path, std::string("Cannot open folder: ") + std::strerror(errno)});
        return;
    }
    while (const dirent* entry = readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        // Most entries are plain files of other kinds: no need to look closer.
        if (entry->d_type == DT_REG && !IsVoiceFileName(name)) {
            continue;
        }
        AddEntry(Child(folder.path, name), name, {dirfd(dir.get()), folder.device}, pending);
    }
}

// An empty name stands for a folder named by the caller, which must be a folder and is entered
// whatever it is.
void FolderWalk::AddEntry(const std::string& path, std::string_view name, Parent parent,
                          std::vector<Pending>& pending) {
    struct stat info {};
    // By name in the open folder: the kernel need not walk the whole path again.
    const bool found = name.empty() ? stat(path.c_str(), &info) == 0
                                    : fstatat(parent.fd, std::string(name).c_str(), &info, 0) == 0;
    const int error = errno;
    if (found && S_ISDIR(info.st_mode)) {
        if ((name.empty() || !IsVirtual(path, info, parent.device)) &&
            m_Visited.emplace(info.st_dev, info.st_ino).second) {
            pending.push_back({path, info.st_dev});
        }
        return;
    }
    const bool bank = !name.empty() && IsVoiceFileName(name);
    // A dangling link is nothing to report; a folder too deep to name is.
    if (!bank && (name.empty() || (!found && error != ENOENT))) {
        m_Problems.push_back(
            {path, std::string("Cannot open folder: ") + std::strerror(found ? ENOTDIR : error)});
        return;
    }
    if (!bank) {
        return;
    }
    if (!found || !S_ISREG(info.st_mode)) {
        m_Banks.push_back({path, 0, 0, 0, 0, 0, "Not a regular file"});
        return;
    }
    m_Banks.push_back({path,
                       static_cast<int64_t>(info.st_size),
                       Nanoseconds(info.st_mtim),
                       Nanoseconds(info.st_ctim),
                       static_cast<uint64_t>(info.st_dev),
                       static_cast<uint64_t>(info.st_ino),
                       {}});
}
