/*
 * Reads a folder through a wildcard search, adding a backslash only when the path lacks a trailing
 * separator. Entries carry -1 as their folder because no descriptor exists.
 */
#include "platform/FolderReader.h"

#include <windows.h>

#include "platform/WindowsError.h"

bool FolderReader::Read(const std::string& folder, const Visit& visit) {
    const bool separated = !folder.empty() && (folder.back() == '\\' || folder.back() == '/');
    WIN32_FIND_DATAA found{};
    const HANDLE find = FindFirstFileA((folder + (separated ? "*" : "\\*")).c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) {
        return FailWithLastError();
    }
    // Folders, reparse points and devices are never reported as regular without a closer look.
    constexpr DWORD kNotPlain =
        FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
    do {
        const std::string_view name = found.cFileName;
        if (name != "." && name != "..") {
            visit({name, (found.dwFileAttributes & kNotPlain) == 0, -1});
        }
    } while (FindNextFileA(find, &found));
    // The search handle is closed only after the last entry has been visited.
    FindClose(find);
    return true;
}
