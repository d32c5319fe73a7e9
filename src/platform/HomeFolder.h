#pragma once

#include <string>

// The user's home folder: $HOME, else the account's entry (on Windows %USERPROFILE%, else
// %HOMEDRIVE%%HOMEPATH%); empty when none names one.
std::string HomeFolder();
