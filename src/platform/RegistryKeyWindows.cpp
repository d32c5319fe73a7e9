/*
 * The Windows form of RegistryKey, built on the registry API. UserRoot maps a root to the hive and
 * path that are written. The machine-wide root is redirected below HKEY_CURRENT_USER in the
 * virtual store, and its real HKEY_LOCAL_MACHINE key is opened read-only. Query tries the user's
 * handle first and then the machine's. Set creates the user's place on its first write when only
 * the machine key existed.
 */
#include "platform/RegistryKey.h"

#include <windows.h>

namespace {

constexpr char kVirtualStore[] = "Software\\Classes\\VirtualStore\\MACHINE";
constexpr REGSAM kAccess = KEY_QUERY_VALUE | KEY_SET_VALUE;

HKEY Handle(void* key) {
    return static_cast<HKEY>(key);
}

// The root and path a key is written under: the machine-wide root's keys go to the user's
// virtual store.
HKEY UserRoot(RegistryRoot root, std::string_view path, std::string& userPath) {
    userPath = path;
    switch (root) {
        case RegistryRoot::ClassesRoot:
            return HKEY_CLASSES_ROOT;
        case RegistryRoot::CurrentUser:
            return HKEY_CURRENT_USER;
        case RegistryRoot::LocalMachine:
            // For example, LocalMachine with "Software\\Sonavist\\Settings" is written at
            // HKEY_CURRENT_USER
            // "Software\\Classes\\VirtualStore\\MACHINE\\Software\\Sonavist\\Settings".
            userPath = path.empty() ? std::string(kVirtualStore)
                                    : std::string(kVirtualStore) + '\\' + std::string(path);
            return HKEY_CURRENT_USER;
        case RegistryRoot::Users:
            return HKEY_USERS;
    }
    // A RegistryRoot outside the four cases gives null, and both Open and Create then fail.
    return nullptr;
}

void* OpenExisting(HKEY root, const std::string& path, REGSAM access) {
    HKEY key = nullptr;
    return RegOpenKeyExA(root, path.c_str(), 0, access, &key) == ERROR_SUCCESS ? key : nullptr;
}

std::optional<RegistryValue> QueryValue(void* key, const std::string& name) {
    DWORD type = REG_NONE;
    DWORD size = 0;
    // The first query passes no buffer and only learns the value's size and type. The second query
    // fills a buffer of that size.
    if (key == nullptr || RegQueryValueExA(Handle(key), name.c_str(), nullptr, &type, nullptr,
                                           &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    RegistryValue value{static_cast<RegistryKind>(type), std::vector<uint8_t>(size)};
    if (RegQueryValueExA(Handle(key), name.c_str(), nullptr, &type, value.m_Data.data(), &size) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    value.m_Kind = static_cast<RegistryKind>(type);
    // The value may have changed between the two calls, so the kind and the size are taken from
    // the second call.
    value.m_Data.resize(size);
    return value;
}

}  // namespace

RegistryKey::~RegistryKey() {
    Close();
}

bool RegistryKey::Open(RegistryRoot root, std::string_view path) {
    Close();
    const HKEY userRoot = UserRoot(root, path, m_UserPath);
    if (userRoot == nullptr) {
        return false;
    }
    m_User = OpenExisting(userRoot, m_UserPath, kAccess);
    if (root == RegistryRoot::LocalMachine) {
        // The machine's own key is only read, so KEY_QUERY_VALUE is enough even without
        // administrator rights.
        m_Machine = OpenExisting(HKEY_LOCAL_MACHINE, std::string(path), KEY_QUERY_VALUE);
    }
    // Either handle is enough for the key to count as open.
    return m_User != nullptr || m_Machine != nullptr;
}

bool RegistryKey::Create(RegistryRoot root, std::string_view path) {
    // Open can succeed with only the machine's key. In that case the user's place still has to be
    // created below.
    if (Open(root, path) && m_User != nullptr) {
        return true;
    }
    const HKEY userRoot = UserRoot(root, path, m_UserPath);
    HKEY key = nullptr;
    if (userRoot == nullptr || RegCreateKeyExA(userRoot, m_UserPath.c_str(), 0, nullptr, 0, kAccess,
                                               nullptr, &key, nullptr) != ERROR_SUCCESS) {
        // Close also drops any machine handle that Open took, so a failed Create leaves the key
        // fully closed.
        Close();
        return false;
    }
    m_User = key;
    return true;
}

std::optional<RegistryValue> RegistryKey::Query(std::string_view name) const {
    const std::string text(name);
    auto value = QueryValue(m_User, text);
    // Query falls back to the machine's key only when the user's key lacks the value or is not
    // open.
    return value ? value : QueryValue(m_Machine, text);
}

bool RegistryKey::Set(std::string_view name, const RegistryValue& value) {
    if (m_User == nullptr && m_Machine == nullptr) {
        return false;
    }
    // A machine-wide key the user has never written gets its place in the virtual store now.
    HKEY created = nullptr;
    // m_UserPath still holds the virtual-store path that Open computed for this key.
    if (m_User == nullptr &&
        RegCreateKeyExA(HKEY_CURRENT_USER, m_UserPath.c_str(), 0, nullptr, 0, kAccess, nullptr,
                        &created, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    if (created != nullptr) {
        m_User = created;
    }
    return RegSetValueExA(Handle(m_User), std::string(name).c_str(), 0,
                          static_cast<DWORD>(value.m_Kind), value.m_Data.data(),
                          static_cast<DWORD>(value.m_Data.size())) == ERROR_SUCCESS;
}

void RegistryKey::Close() {
    // Each handle is closed and then nulled, so calling Close twice, or calling it from the
    // destructor afterwards, is harmless.
    for (void** key : {&m_User, &m_Machine}) {
        if (*key != nullptr) {
            RegCloseKey(Handle(*key));
            *key = nullptr;
        }
    }
}
