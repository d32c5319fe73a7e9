/*
 * Answers searches from the index's bank table, one folder scope at a time. For each bank row,
 * Each folds the names and asks NameMatcher for the matching slots. It then applies the resume
 * key, the fingerprint and the Keeps filters before passing a voice to the sink. One prepared
 * statement serves every scope by being rebound and reset. Problems lists the bank rows that hold
 * a stored problem in the same way.
 */
#include "library/VoiceSearch.h"

#include <sqlite3.h>

#include "library/FolderScope.h"
#include "library/NameMatcher.h"
#include "library/SqliteDatabase.h"
#include "library/SqliteError.h"
#include "library/SqliteStatement.h"
#include "voice/VoiceBank.h"

namespace {

// The filters a voice passes once its name or data matched.
bool Keeps(const VoiceQuery& query, const std::string& code, const std::string& name) {
    // An empty category accepts every code, and init names pass only when showInits is set.
    return (query.category.empty() || code == query.category) &&
           (query.showInits || !VoiceBank::IsInitName(name));
}

}  // namespace

bool VoiceSearch::Each(const VoiceQuery& query, const MatchSink& each,
                       const std::optional<MatchKey>& after) {
    const NameMatcher matcher(query.text);
    SqliteStatement banks(m_Db.Handle(),
                          "SELECT path, codes, names, fingerprints FROM bank"
                          " WHERE path >= ?1 AND path < ?2 AND problem IS NULL ORDER BY path");
    // Each scope's rows are selected by the half-open range [Low, High) and come in path order.
    for (const FolderScope& scope : FolderScope::Disjoint(query.folders)) {
        // A scope that lies wholly before the resume key holds nothing left to hand on.
        if (after && after->path >= scope.High()) {
            continue;
        }
        // Raising the lower bound to the key's path keeps that bank itself in range, so its slots
        // after the key's slot are still read.
        const std::string& low = after && after->path > scope.Low() ? after->path : scope.Low();
        // The bounds are bound as blobs, so paths compare as bytes.
        banks.BindBlob(1, low).BindBlob(2, scope.High());
        while (banks.Step()) {
            const std::string_view path = banks.Bytes(0);
            const BankColumns columns{banks.Bytes(1), banks.Bytes(2), banks.Bytes(3)};
            // A row whose columns do not fit together is reported as a damaged file, so that
            // VoiceIndex sets the file aside and rebuilds it.
            if (!columns.IsWhole()) {
                throw SqliteError("a bank's voices are damaged", SQLITE_CORRUPT);
            }
            // In the key's own bank the search resumes at the next slot, e.g. slot 18 after slot
            // 17; every other bank starts at slot 0.
            const int first = after && path == after->path ? after->slot + 1 : 0;
            for (const int slot : matcher.MatchingSlots(NameMatcher::Fold(columns.names))) {
                if (slot < first || (query.sameAs && columns.Fingerprint(slot) != *query.sameAs)) {
                    continue;
                }
                VoiceMatch match{std::string(path), slot, columns.Code(slot), columns.Name(slot)};
                // A sink that returns false stops the whole search, not just the current bank.
                if (Keeps(query, match.code, match.name) && !each(std::move(match))) {
                    return false;
                }
            }
        }
        // The statement is reset so it can be bound again for the next scope.
        banks.Reset();
    }
    return true;
}

std::vector<VoiceMatch> VoiceSearch::Find(const VoiceQuery& query) {
    std::vector<VoiceMatch> matches;
    Each(query, [&](VoiceMatch&& match) {
        matches.push_back(std::move(match));
        return true;
    });
    return matches;
}

std::vector<ScanProblem> VoiceSearch::Problems(const std::vector<std::string>& folders) {
    std::vector<ScanProblem> problems;
    SqliteStatement select(m_Db.Handle(),
                           "SELECT path, problem FROM bank"
                           " WHERE path >= ?1 AND path < ?2 AND problem IS NOT NULL"
                           " ORDER BY path");
    for (const FolderScope& scope : FolderScope::Disjoint(folders)) {
        select.BindBlob(1, scope.Low()).BindBlob(2, scope.High());
        while (select.Step()) {
            problems.push_back({std::string(select.Bytes(0)), std::string(select.Bytes(1))});
        }
        select.Reset();
    }
    return problems;
}
