#pragma once

#include <functional>
#include <string>
#include <string_view>

// Every name in a folder as the file system holds it, "." and ".." left out, in the order the
// system reports them.
class FolderReader {
public:
    // regular: known to be a regular file without a closer look (false may still be one).
    using Visit = std::function<void(std::string_view name, bool regular)>;
    // False when the folder cannot be opened; errno then says why.
    static bool Read(const std::string& folder, const Visit& visit);
};
