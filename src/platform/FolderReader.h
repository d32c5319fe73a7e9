#pragma once

#include <functional>
#include <string>
#include <string_view>

// Every name in a folder as the file system holds it, "." and ".." left out, in the order the
// system reports them.
class FolderReader {
public:
    struct Entry {
        std::string_view name;
        bool regular;  // known to be a regular file without a closer look (false may still be one)
        int folder;    // the open folder, for FileStatus::In; -1 where the system gives none
    };
    using Visit = std::function<void(const Entry& entry)>;
    // False when the folder cannot be opened; errno then says why.
    static bool Read(const std::string& folder, const Visit& visit);
};
