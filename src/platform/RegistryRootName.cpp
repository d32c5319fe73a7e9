#include "platform/RegistryKey.h"

// Shared by both systems' keys: the names the registry gives its roots.
std::optional<std::string_view> RegistryKey::RootName(RegistryRoot root) {
    switch (root) {
        case RegistryRoot::ClassesRoot:
            return "HKEY_CLASSES_ROOT";
        case RegistryRoot::CurrentUser:
            return "HKEY_CURRENT_USER";
        case RegistryRoot::LocalMachine:
            return "HKEY_LOCAL_MACHINE";
        case RegistryRoot::Users:
            return "HKEY_USERS";
    }
    return std::nullopt;
}
