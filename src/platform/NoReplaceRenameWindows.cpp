/*
 * MoveFileExA without MOVEFILE_REPLACE_EXISTING fails when the target exists, so it never
 * overwrites.
 */
#include "platform/NoReplaceRename.h"

#include <windows.h>

#include "platform/WindowsError.h"

bool NoReplaceRename(const std::string& from, const std::string& to) {
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH) != 0 ||
           FailWithLastError();
}
