/*
 * Finds voice files under a folder, depth first. Pending folders are kept on a stack and the last
 * one pushed is taken first. Visit lists a folder's entries and hands each to AddEntry. AddEntry
 * queues a folder to enter, records a bank in m_Banks, or records a problem. m_Visited holds the
 * device and inode of every folder queued, so none is entered twice. Cancel is checked between
 * folders, and a cancelled walk keeps what it already found.
 */
#include "library/FolderWalk.h"

#include <cerrno>
#include <cstring>

#include "platform/FileStatus.h"
#include "platform/FolderReader.h"
#include "platform/VirtualFolder.h"

namespace {

std::string Child(const std::string& folder, std::string_view name) {
    std::string path = folder;
    // A slash is added only when missing, so "/" and "a" give "/a", not "//a".
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    return path.append(name);
}

}  // namespace

bool FolderWalk::IsVoiceFileName(std::string_view name) {
    // The dot must come fourth from the end, so ".s1v" passes but "s1v" and "a.s1" do not; only
    // ASCII letters are folded.
    if (name.size() < 4 || name[name.size() - 4] != '.') {
        return false;
    }
    std::string ext(name.substr(name.size() - 3));
    for (char& c : ext) {
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
    }
    return ext == "s1v" || ext == "syx" || ext == "mid";
}

bool FolderWalk::Walk(const std::string& folder) {
    std::vector<Pending> pending;
    // The empty name marks the starting folder as the caller's, and 0 stands for having no parent
    // device.
    AddEntry(folder, {}, FileStatus::Of(folder), 0, pending);
    while (!pending.empty()) {
        if (m_Cancel && m_Cancel->load()) {
            return false;
        }
        const Pending next = std::move(pending.back());
        pending.pop_back();
        Visit(next, pending);
    }
    return true;
}

void FolderWalk::Visit(const Pending& folder, std::vector<Pending>& pending) {
    const bool read = FolderReader::Read(folder.path, [&](const FolderReader::Entry& entry) {
        // Most entries are plain files of other kinds: no need to look closer.
        if (entry.regular && !IsVoiceFileName(entry.name)) {
            return;
        }
        const std::string path = Child(folder.path, entry.name);
        AddEntry(path, entry.name, FileStatus::In(entry.folder, entry.name, path), folder.device,
                 pending);
    });
    // errno is read at once, before other calls can change it; the folder is reported and the walk
    // goes on.
    if (!read) {
        m_Problems.push_back(
            {folder.path, std::string("Cannot open folder: ") + std::strerror(errno)});
    }
}

// An empty name stands for a folder named by the caller, which must be a folder and is entered
// whatever it is.
void FolderWalk::AddEntry(const std::string& path, std::string_view name, const FileStatus& info,
                          uint64_t parent, std::vector<Pending>& pending) {
    const bool found = info.type != FileStatus::Type::Missing;
    if (info.type == FileStatus::Type::Folder) {
        // Only the starting folder skips the virtual-folder test; emplace fails for a folder seen
        // before, which ends link loops.
        if ((name.empty() || !VirtualFolder::Is(path, info.device, parent)) &&
            m_Visited.emplace(info.device, info.file).second) {
            pending.push_back({path, info.device});
        }
        return;
    }
    const bool bank = !name.empty() && IsVoiceFileName(name);
    // A dangling link is nothing to report; a folder too deep to name is.
    if (!bank && (name.empty() || (!found && info.error != ENOENT))) {
        m_Problems.push_back({path, std::string("Cannot open folder: ") +
                                        std::strerror(found ? ENOTDIR : info.error)});
        return;
    }
    if (!bank) {
        return;
    }
    if (info.type != FileStatus::Type::Regular) {
        // A bank-named entry that is neither a folder nor a regular file, a dangling link
        // included, is kept with a problem and zero identity.
        m_Banks.push_back({path, 0, 0, 0, 0, 0, "Not a regular file"});
        return;
    }
    m_Banks.push_back(
        {path, info.size, info.modifiedNs, info.changedNs, info.device, info.file, {}});
}
