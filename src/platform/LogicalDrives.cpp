/*
 * Lists drive letters from the GetLogicalDrives bit mask, keeping only those whose drive type maps
 * to a VolumeKind.
 */
#include "platform/LogicalDrives.h"

#include <windows.h>

#include <optional>

namespace {

std::optional<VolumeKind> KindOf(UINT driveType) {
    switch (driveType) {
        case DRIVE_REMOVABLE:
            return VolumeKind::Removable;
        case DRIVE_FIXED:
            return VolumeKind::Fixed;
        case DRIVE_REMOTE:
            return VolumeKind::Network;
        case DRIVE_CDROM:
            return VolumeKind::CdRom;
        case DRIVE_RAMDISK:
            return VolumeKind::RamDisk;
        default:
            // Unknown and no-root-directory types give no kind, so the drive is skipped.
            return std::nullopt;
    }
}

}  // namespace

std::vector<Volume> LogicalDrives::Volumes() {
    std::vector<Volume> volumes;
    const DWORD drives = GetLogicalDrives();
    for (int letter = 0; letter < 26; ++letter) {
        // Bit 0 is A and bit 2 is C: a mask of 0b101 yields A: and C:.
        if ((drives & (DWORD{1} << letter)) == 0) {
            continue;
        }
        const std::string name = {static_cast<char>('A' + letter), ':'};
        // GetDriveTypeA needs the root with its backslash, such as C:\, while the name stays C:.
        const std::string root = name + '\\';
        if (const auto kind = KindOf(GetDriveTypeA(root.c_str()))) {
            volumes.push_back({name, root, *kind});
        }
    }
    return volumes;
}
