#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <vector>

#include "library/VoiceSearch.h"

class VoiceIndex;

// A search's voices by position, for a list that shows a few at a time: counted once, keeping
// only where each page begins, and each page read again from the index when it is wanted. The
// memory is a key per page, whatever the index holds.
class MatchPages {
public:
    static constexpr size_t kPageSize = 256;
    // Voices beyond are counted but have no pages: no one scrolls through more, and a list view
    // spends a few bytes on each row it has.
    static constexpr size_t kListed = 250000;

    MatchPages() = default;
    // Counts the query's voices; stop, asked as it goes, gives up early (leaving a partial count).
    MatchPages(VoiceIndex& index, const VoiceQuery& query, const std::function<bool()>& stop = {});

    size_t Count() const { return m_Count; }
    // The voices that have pages: the first kListed.
    size_t Listed() const { return std::min(m_Count, kListed); }
    const VoiceQuery& Query() const { return m_Query; }
    // The first page, kept from the count.
    const std::vector<VoiceMatch>& First() const { return m_First; }
    // A later page's voices, read from the index.
    std::vector<VoiceMatch> Page(VoiceIndex& index, size_t page) const;

private:
    VoiceQuery m_Query;
    size_t m_Count = 0;
    std::vector<MatchKey> m_Starts;  // the voice before each page after the first
    std::vector<VoiceMatch> m_First;
};
