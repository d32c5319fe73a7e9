/*
 * Decides whether a folder is one of the system's own views, which a walk should leave out. A
 * folder counts when its path is exactly one of kSystemFolders, or when it starts a mount whose
 * statfs type is one of the pseudo file system magic numbers. Every other folder, including one
 * whose statfs call fails, does not count.
 */
#include "platform/VirtualFolder.h"

#include <linux/magic.h>
#include <sys/vfs.h>

#include <algorithm>
#include <array>

namespace {

// The kernel's own views and the places where only it puts things.
constexpr std::array<const char*, 4> kSystemFolders = {"/proc", "/sys", "/dev", "/run"};
// The entries are compared with statfs's f_type after that value is cast to long.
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

bool VirtualFolder::Is(const std::string& path, uint64_t device, uint64_t parent) {
    // The match is on the exact text, so "/proc/" with a trailing slash or "/proc/self" does not
    // match here.
    if (std::find(kSystemFolders.begin(), kSystemFolders.end(), path) != kSystemFolders.end()) {
        return true;
    }
    // Only where a mount begins can the kind of file system change.
    struct statfs kind {};
    // A folder on the same device as its parent cannot start a new mount, so statfs is skipped.
    // For example, /home on the root's device returns false without a system call.
    return device != parent && statfs(path.c_str(), &kind) == 0 &&
           std::find(kPseudoFileSystems.begin(), kPseudoFileSystems.end(),
                     static_cast<long>(kind.f_type)) != kPseudoFileSystems.end();
}
