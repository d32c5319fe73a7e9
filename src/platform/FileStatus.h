#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// What the system knows of a path, links followed.
struct FileStatus {
    enum class Type { Missing, Folder, Regular, Other };

    Type type = Type::Missing;
    int error = 0;  // errno of a failed look; 0 when the path was found
    int64_t size = 0;
    int64_t modifiedNs = 0;  // since 1970-01-01 UTC
    // When the file's data or attributes last changed: a file put in another's place has its own.
    int64_t changedNs = 0;
    // Together they name the file whatever path leads to it; both 0 when unknown.
    uint64_t device = 0;
    uint64_t file = 0;

    static FileStatus Of(const std::string& path);
    // An entry of a folder being read (FolderReader::Entry::folder), by name in the open folder
    // where the system allows it, so it need not walk the whole path again; else by its path.
    static FileStatus In(int folder, std::string_view name, const std::string& path);
};
