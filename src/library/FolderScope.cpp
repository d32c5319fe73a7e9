#include "library/FolderScope.h"

#include <algorithm>
#include <filesystem>

FolderScope::FolderScope(const std::string& folder) {
    m_Folder = std::filesystem::absolute(folder.empty() ? "." : folder).lexically_normal().string();
    while (m_Folder.size() > 1 && m_Folder.back() == '/') {
        m_Folder.pop_back();
    }
    m_Low = m_Folder == "/" ? m_Folder : m_Folder + '/';
    // '0' follows '/': the first path that is no longer under the folder.
    m_High = m_Low;
    m_High.back() = '0';
}

bool FolderScope::Contains(const std::string& path) const {
    return path >= m_Low && path < m_High;
}

std::vector<FolderScope> FolderScope::Disjoint(const std::vector<std::string>& folders) {
    std::vector<FolderScope> scopes(folders.begin(), folders.end());
    std::sort(scopes.begin(), scopes.end(),
              [](const FolderScope& a, const FolderScope& b) { return a.Low() < b.Low(); });
    std::vector<FolderScope> disjoint;
    for (FolderScope& scope : scopes) {
        // Ranges of folders nest or lie apart, and the outer one sorts first.
        if (disjoint.empty() || scope.Low() >= disjoint.back().High()) {
            disjoint.push_back(std::move(scope));
        }
    }
    return disjoint;
}
