/*
 * Pages a search's matches. The constructor runs the query once to count the matches. It keeps the
 * first page whole and the key of every kPageSize-th match below kListed. Page runs the query
 * again from that key.
 */
#include "library/MatchPages.h"

#include "library/VoiceIndex.h"

MatchPages::MatchPages(VoiceIndex& index, const VoiceQuery& query,
                       const std::function<bool()>& stop)
    : m_Query(query) {
    index.Each(query, [&](VoiceMatch&& match) {
        ++m_Count;
        // Match 256 ends page 0, so its key starts page 1.
        if (m_Count % kPageSize == 0 && m_Count < kListed) {
            m_Starts.push_back({match.path, match.slot});
        }
        if (m_Count <= kPageSize) {
            m_First.push_back(std::move(match));
        }
        // stop is asked only at page boundaries.
        return m_Count % kPageSize != 0 || !stop || !stop();
    });
}

std::vector<VoiceMatch> MatchPages::Page(VoiceIndex& index, size_t page) const {
    if (page == 0) {
        return m_First;
    }
    // Pages past the stored keys are empty.
    if (page > m_Starts.size()) {
        return {};
    }
    std::vector<VoiceMatch> matches;
    index.Each(
        m_Query,
        [&](VoiceMatch&& match) {
            matches.push_back(std::move(match));
            return matches.size() < kPageSize;
        },
        m_Starts[page - 1]);
    return matches;
}
