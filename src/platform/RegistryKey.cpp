/*
 * The Linux form of RegistryKey, which keeps each root as a RegistryFile under Folder(). Locate
 * turns a root and a path into a file and a full key name. Open loads that file and keeps a copy
 * in m_Contents. Query reads only that copy. Create and Set go through Update, which takes an
 * exclusive flock on the settings folder, reloads the file, applies the change and saves it. The
 * copy is replaced only when the save succeeds.
 */
#include "platform/RegistryKey.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/HomeFolder.h"

std::filesystem::path RegistryKey::Folder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // Only an absolute XDG_CONFIG_HOME is used. A relative or empty value falls back to the home
    // folder.
    if (config != nullptr && config[0] == '/') {
        return std::filesystem::path(config) / "Sonavist";
    }
    std::string home = HomeFolder();
    // When there is no home folder the path is empty, and Locate then fails.
    if (home.empty()) {
        return {};
    }
    return std::filesystem::path(home) / ".config" / "Sonavist";
}

bool RegistryKey::Locate(RegistryRoot root, std::string_view path) {
    Close();
    auto rootName = RootName(root);
    std::filesystem::path folder = Folder();
    if (!rootName || folder.empty()) {
        return false;
    }
    // For example, CurrentUser with the path "Software\\Sonavist" gives the file
    // <folder>/HKEY_CURRENT_USER.reg and the key "HKEY_CURRENT_USER\\Software\\Sonavist".
    m_File = folder / (std::string(*rootName) + ".reg");
    m_Key = *rootName;
    if (!path.empty()) {
        m_Key += '\\';
        m_Key += path;
    }
    return RegistryFile::IsValidKeyPath(m_Key);
}

template <typename Change>
bool RegistryKey::Update(Change change) {
    std::error_code error;
    // The error is ignored on purpose: if the folder is still missing, the open below fails and
    // Update returns false.
    std::filesystem::create_directories(m_File.parent_path(), error);
    // The folder itself is the lock, so no lock file is left beside the settings.
    int lock = open(m_File.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock < 0) {
        return false;
    }
    // Should locking fail, the uniquely named temporaries still keep the file whole.
    flock(lock, LOCK_EX);
    RegistryFile file = RegistryFile::Load(m_File);
    // When change returns false, the file is not saved. m_Contents is replaced only after a
    // successful save, so Query always reflects what is on disk.
    bool saved = change(file) && file.Save(m_File);
    if (saved) {
        m_Contents = std::move(file);
    }
    // Closing the descriptor also releases the flock.
    close(lock);
    return saved;
}

bool RegistryKey::Open(RegistryRoot root, std::string_view path) {
    if (!Locate(root, path)) {
        return false;
    }
    RegistryFile contents = RegistryFile::Load(m_File);
    // An empty path opens the root even when the file lacks it or does not exist yet.
    if (!path.empty() && !contents.HasKey(m_Key)) {
        return false;
    }
    m_Contents = std::move(contents);
    return true;
}

bool RegistryKey::Create(RegistryRoot root, std::string_view path) {
    // Open may have failed either at Locate or because the key was missing. Calling Locate again
    // tells the two apart and sets m_File and m_Key for Update.
    if (Open(root, path)) {
        return true;
    }
    if (!Locate(root, path)) {
        return false;
    }
    return Update([this](RegistryFile& file) { return file.AddKey(m_Key); });
}

std::optional<RegistryValue> RegistryKey::Query(std::string_view name) const {
    const RegistryValue* value = m_Contents ? m_Contents->FindValue(m_Key, name) : nullptr;
    if (value == nullptr) {
        return std::nullopt;
    }
    return *value;
}

bool RegistryKey::Set(std::string_view name, const RegistryValue& value) {
    if (!m_Contents) {
        return false;
    }
    // A root key's name has no backslash. Open accepts a root the file lacks, so Set adds the root
    // first.
    bool isRoot = m_Key.find('\\') == std::string::npos;
    return Update([&](RegistryFile& file) {
        if (isRoot) {
            file.AddKey(m_Key);
        }
        // SetValue fails when the key has left the file since it was opened. Nothing is saved in
        // that case.
        return file.SetValue(m_Key, name, value);
    });
}

RegistryKey::~RegistryKey() {
    Close();
}

void RegistryKey::Close() {
    m_Contents.reset();
}
