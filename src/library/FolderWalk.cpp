#include "library/FolderWalk.h"

#include <cerrno>
#include <cstring>

#include "platform/FileStatus.h"
#include "platform/FolderReader.h"

namespace {

std::string Child(const std::string& folder, std::string_view name) {
    std::string path = folder;
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    return path.append(name);
}

}  // namespace

bool FolderWalk::IsBankName(std::string_view name) {
    if (name.size() < 4) {
        return false;
    }
    const std::string_view ext = name.substr(name.size() - 4);
    return ext[0] == '.' && (ext[1] | 0x20) == 's' && ext[2] == '1' && (ext[3] | 0x20) == 'v';
}

bool FolderWalk::Walk(const std::string& folder) {
    std::vector<std::string> pending;
    AddEntry(folder, {}, pending);
    while (!pending.empty()) {
        if (m_Cancel && m_Cancel->load()) {
            return false;
        }
        const std::string next = std::move(pending.back());
        pending.pop_back();
        Visit(next, pending);
    }
    return true;
}

void FolderWalk::Visit(const std::string& folder, std::vector<std::string>& pending) {
    const bool read = FolderReader::Read(folder, [&](std::string_view name, bool regular) {
        // Most entries are plain files of other kinds: no need to look closer.
        if (!regular || IsBankName(name)) {
            AddEntry(Child(folder, name), name, pending);
        }
    });
    if (!read) {
        m_Problems.push_back({folder, std::string("Cannot open folder: ") + std::strerror(errno)});
    }
}

// An empty name stands for a folder named by the caller, which must be a folder.
void FolderWalk::AddEntry(const std::string& path, std::string_view name,
                          std::vector<std::string>& pending) {
    const FileStatus info = FileStatus::Of(path);
    const bool found = info.type != FileStatus::Type::Missing;
    if (info.type == FileStatus::Type::Folder) {
        if (m_Visited.emplace(info.device, info.file).second) {
            pending.push_back(path);
        }
        return;
    }
    if (name.empty()) {
        m_Problems.push_back({path, std::string("Cannot open folder: ") +
                                        std::strerror(found ? ENOTDIR : info.error)});
        return;
    }
    if (!IsBankName(name)) {
        return;
    }
    if (info.type != FileStatus::Type::Regular) {
        m_Banks.push_back({path, 0, 0, "Not a regular file"});
        return;
    }
    m_Banks.push_back({path, info.size, info.modifiedNs, {}});
}
