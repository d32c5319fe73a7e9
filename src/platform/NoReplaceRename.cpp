/*
 * renameat2 with RENAME_NOREPLACE checks the target and renames in a single call.
 */
#include "platform/NoReplaceRename.h"

#include <fcntl.h>
#include <stdio.h>

bool NoReplaceRename(const std::string& from, const std::string& to) {
    return renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
}
