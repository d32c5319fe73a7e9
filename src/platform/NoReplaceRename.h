#pragma once

#include <string>

// Renames a file unless the new name is taken, in one step: two programs never both win.
// False when it is not renamed; errno says why (EEXIST when the name is taken).
bool NoReplaceRename(const std::string& from, const std::string& to);
