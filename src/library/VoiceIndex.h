#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "library/IndexFile.h"
#include "library/IndexScanner.h"
#include "library/VoiceSearch.h"

class SqliteDatabase;
class SqliteError;

// The voice library: every voice of the bank files under the folders searched, kept in an
// SQLite file so that a search needs no bank read again. A file found damaged, on opening or
// later, is set aside and the index rebuilt; the operation that found it then runs again, a
// search after scanning its folders into the new file. A file that cannot be written is searched
// as it is, with a warning. Every error names the file. One object per thread; any number of
// programs may use the same file at once.
class VoiceIndex {
public:
    // The first 16 MB of the file (2,000 banks) are mapped by default, so that a search's pages
    // cost no copy through the kernel; a program that keeps several connections open maps less.
    static constexpr size_t kMapped = 16 << 20;

    explicit VoiceIndex(const std::filesystem::path& file = IndexFile::DefaultPath(),
                        LockWait wait = {}, size_t mapped = kMapped);
    ~VoiceIndex();

    ScanReport Update(const std::vector<std::string>& folders, const ScanControl& control = {});
    // Hands each voice found to the sink as it is read; false when the sink stopped.
    bool Each(const VoiceQuery& query, const MatchSink& each,
              const std::optional<MatchKey>& after = {});
    std::vector<VoiceMatch> Find(const VoiceQuery& query);
    std::vector<ScanProblem> Problems(const std::vector<std::string>& folders);

    // The names damaged files were given, in this object's life.
    const std::vector<std::string>& SetAside() const { return m_SetAside; }
    // Why the file could not be written, each naming it: the answers are what it held.
    const std::vector<std::string>& Warnings() const { return m_Warnings; }

private:
    // Runs again after setting a damaged file aside.
    template <class Operation>
    auto Guarded(Operation operation);
    // The same, with an error that names the file.
    template <class Operation>
    auto Named(Operation operation);
    void Reopen();
    std::unique_ptr<SqliteDatabase> Opened();
    void NoteUnwritable(const std::string& reason);
    std::string Described(const SqliteError& error) const;

    std::filesystem::path m_File;
    LockWait m_Wait;
    size_t m_Mapped;
    std::vector<std::string> m_SetAside;
    std::vector<std::string> m_Warnings;
    bool m_ReadOnly = false;
    std::unique_ptr<SqliteDatabase> m_Db;
};
