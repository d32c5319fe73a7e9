/*
 * Reads a folder with opendir and readdir, passing each name with the open folder's descriptor so
 * callers can look entries up relative to it.
 */
#include "platform/FolderReader.h"

#include <dirent.h>

#include <memory>

bool FolderReader::Read(const std::string& folder, const Visit& visit) {
    // closedir runs on every return.
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    if (!dir) {
        return false;
    }
    while (const dirent* entry = readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            // Some file systems report DT_UNKNOWN, leaving regular false there; the name points
            // into the dirent and lasts only for this visit.
            visit({name, entry->d_type == DT_REG, dirfd(dir.get())});
        }
    }
    return true;
}
