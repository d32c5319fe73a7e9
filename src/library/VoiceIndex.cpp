/*
 * Holds the voice library's connection and deals with file trouble around every operation. Opened
 * tries the writable file first and falls back to reading it when it cannot be written; it then
 * records a warning, and the object stays read-only for the rest of its life. Guarded sets a
 * damaged file aside, reopens and runs the operation once more. Named adds the file's name to any
 * error that remains. Update, Each and Problems run the scanner or the search through these
 * wrappers.
 */
#include "library/VoiceIndex.h"

#include <sstream>

#include "library/SqliteDatabase.h"
#include "library/SqliteError.h"

VoiceIndex::VoiceIndex(const std::filesystem::path& file, LockWait wait, size_t mapped)
    : m_File(file), m_Wait(std::move(wait)), m_Mapped(mapped) {
    Reopen();
}

VoiceIndex::~VoiceIndex() = default;

void VoiceIndex::Reopen() {
    m_Db = Opened();
    // The mapping size is a per-connection setting, so it is set again after every reopen.
    m_Db->Exec("PRAGMA mmap_size=" + std::to_string(m_Mapped));
}

std::unique_ptr<SqliteDatabase> VoiceIndex::Opened() {
    try {
        // Once the file has proved unwritable, the write attempt is skipped and the file is opened
        // only for reading.
        if (!m_ReadOnly) {
            return IndexFile::Open(m_File, m_SetAside, m_Wait);
        }
    } catch (const SqliteError& error) {
        // Only an unwritable file falls back to reading; any other failure, a busy lock for one,
        // is rethrown with the file named.
        if (!error.IsUnwritable()) {
            throw SqliteError(Described(error), error.m_Code, error.m_SystemError);
        }
        NoteUnwritable(error.Reason());
    } catch (const std::filesystem::filesystem_error& error) {
        NoteUnwritable(error.code().message());
    }
    try {
        return IndexFile::OpenForReading(m_File, m_Wait);
    } catch (const SqliteError& error) {
        throw SqliteError(Described(error), error.m_Code, error.m_SystemError);
    }
}

void VoiceIndex::NoteUnwritable(const std::string& reason) {
    m_ReadOnly = true;
    m_Warnings.push_back("cannot write the voice index " + m_File.string() + ": " + reason +
                         "; the answers are what it held");
}

std::string VoiceIndex::Described(const SqliteError& error) const {
    std::ostringstream text;
    text << "cannot use the voice index " << m_File.string() << ": ";
    if (error.IsBusy()) {
        // Reports the wait in seconds, e.g. a giveUpMs of 10000 is written as 10 s.
        text << "another program has held it locked for " << m_Wait.giveUpMs / 1000.0 << " s";
    } else {
        text << error.Reason();
    }
    return text.str();
}

template <class Operation>
auto VoiceIndex::Named(Operation operation) {
    try {
        return Guarded(operation);
    } catch (const SqliteError& error) {
        throw SqliteError(Described(error), error.m_Code, error.m_SystemError);
    }
}

template <class Operation>
auto VoiceIndex::Guarded(Operation operation) {
    try {
        return operation(*m_Db);
    } catch (const SqliteError& error) {
        // Only a damaged file leads to a rebuild; every other error goes up unchanged.
        if (!error.IsDamagedFile()) {
            throw;
        }
    }
    // The connection is released before the file is set aside and a fresh one is opened.
    m_Db.reset();
    m_SetAside.push_back(IndexFile::SetAside(m_File));
    Reopen();
    // The second run is not guarded, so damage found again propagates to the caller.
    return operation(*m_Db);
}

ScanReport VoiceIndex::Update(const std::vector<std::string>& folders, const ScanControl& control) {
    // A read-only index cannot take scan results, so nothing is scanned and the report is empty.
    if (m_ReadOnly) {
        return {};
    }
    try {
        return Guarded(
            [&](SqliteDatabase& db) { return IndexScanner(db).Update(folders, control); });
    } catch (const SqliteError& error) {
        ScanReport report;
        // A scan cancelled while it waited for a lock stores nothing more.
        report.cancelled = error.IsBusy() && control.cancel && control.cancel->load();
        if (!report.cancelled && !error.IsUnwritable()) {
            throw SqliteError(Described(error), error.m_Code, error.m_SystemError);
        }
        if (!report.cancelled) {
            // A file found unwritable during a scan turns the index read-only with a warning, and
            // the partial report is returned instead of an error.
            NoteUnwritable(error.Reason());
        }
        return report;
    }
}

bool VoiceIndex::Each(const VoiceQuery& query, const MatchSink& each,
                      const std::optional<MatchKey>& after) {
    std::optional<MatchKey> last = after;
    // Records the last voice handed on, so that a rerun after a set-aside resumes after it instead
    // of repeating voices.
    const MatchSink tracked = [&](VoiceMatch&& match) {
        last = MatchKey{match.path, match.slot};
        return each(std::move(match));
    };
    const size_t setAside = m_SetAside.size();
    return Named([&](SqliteDatabase& db) {
        // A file set aside midway: the rest comes from the folders scanned afresh.
        if (m_SetAside.size() != setAside) {
            // Scans the searched folders into the fresh file before the rerun's search, because
            // the new file starts empty.
            Update(query.folders);
        }
        return VoiceSearch(db).Each(query, tracked, last);
    });
}

std::vector<VoiceMatch> VoiceIndex::Find(const VoiceQuery& query) {
    std::vector<VoiceMatch> matches;
    Each(query, [&](VoiceMatch&& match) {
        matches.push_back(std::move(match));
        return true;
    });
    return matches;
}

std::vector<ScanProblem> VoiceIndex::Problems(const std::vector<std::string>& folders) {
    return Named([&](SqliteDatabase& db) { return VoiceSearch(db).Problems(folders); });
}
