#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "library/BankColumns.h"
#include "library/FolderWalk.h"

class SqliteDatabase;

struct VoiceQuery {
    // Found in the name as shown (Latin-1), letters in either case; UTF-8. Empty: every voice.
    std::string text;
    std::vector<std::string> folders;
    std::string category;  // a code as shown ("xx" for "--"); empty: every code
    bool showInits = false;
    std::optional<uint64_t> sameAs;  // a fingerprint: only voices with that data
};

// A voice found: a voice-list row with its bank's path in front.
struct VoiceMatch {
    std::string path;
    int slot = 0;
    std::string code;
    std::string name;

    bool operator==(const VoiceMatch&) const = default;
};

// Where a search goes on from: the voice after this one.
struct MatchKey {
    std::string path;
    int slot = 0;
};

// Takes each voice found; false stops the search.
using MatchSink = std::function<bool(VoiceMatch&&)>;

// Answers queries from the index alone, in order of path (bytes) and then slot. Only the rows of
// the folders searched are read, selected by their range of paths, and each voice found is
// handed on as it is read: neither time nor memory grows with the rest of the index.
class VoiceSearch {
public:
    explicit VoiceSearch(SqliteDatabase& db) : m_Db(db) {}

    // Hands each voice found (after the key, when given) to the sink; false when it stopped.
    bool Each(const VoiceQuery& query, const MatchSink& each,
              const std::optional<MatchKey>& after = {});
    std::vector<VoiceMatch> Find(const VoiceQuery& query);
    // The banks under the folders that could not be read, by path.
    std::vector<ScanProblem> Problems(const std::vector<std::string>& folders);

private:
    SqliteDatabase& m_Db;
};
