/*
 * Lists a folder's visible entries that are folders or regular files, in the order the reader
 * gives them. Names starting with a dot are skipped, and anything else, including a device, a
 * broken link or a failed look, is left out.
 */
#include "platform/FolderEntries.h"

#include "platform/FileStatus.h"
#include "platform/FolderReader.h"

std::vector<FolderEntries::Entry> FolderEntries::List(const std::string& folder) {
    std::vector<Entry> entries;
    // "music" becomes "music/", "music/" stays as it is, and an empty folder gives an empty
    // prefix.
    const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + '/';
    FolderReader::Read(folder, [&](const FolderReader::Entry& entry) {
        const std::string_view name = entry.name;
        if (name.empty() || name.front() == '.') {
            return;
        }
        const FileStatus status = FileStatus::In(entry.folder, name, prefix + std::string(name));
        if (status.type == FileStatus::Type::Folder || status.type == FileStatus::Type::Regular) {
            entries.push_back({std::string(name), status.type == FileStatus::Type::Folder});
        }
    });
    return entries;
}
