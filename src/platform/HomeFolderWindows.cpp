/*
 * Finds the home folder from USERPROFILE, else from HOMEDRIVE joined to HOMEPATH.
 */
#include "platform/HomeFolder.h"

#include <windows.h>

namespace {

std::string Variable(const char* name) {
    char value[MAX_PATH];
    const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    // A value of MAX_PATH characters or more returns the needed size, not the text, so it counts
    // as unset.
    return length > 0 && length < sizeof value ? std::string(value, length) : std::string();
}

}  // namespace

std::string HomeFolder() {
    std::string home = Variable("USERPROFILE");
    if (home.empty()) {
        const std::string drive = Variable("HOMEDRIVE");
        const std::string path = Variable("HOMEPATH");
        // Both parts are needed; one alone gives an empty result.
        home = drive.empty() || path.empty() ? std::string() : drive + path;
    }
    return home;
}
