#include "library/NameMatcher.h"

#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "library/BankColumns.h"

namespace {

// The Latin-1 character of a UTF-8 sequence at text[i], advancing i; -1 for a character beyond
// U+00FF, -2 for bytes that are no UTF-8.
int NextCharacter(std::string_view text, size_t& i) {
    const auto lead = static_cast<unsigned char>(text[i++]);
    if (lead < 0x80) {
        return lead;
    }
    int extra = lead >= 0xF0 && lead <= 0xF4 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 ? 1 : -1;
    if (extra < 0 || lead > 0xF4 || i + size_t(extra) > text.size()) {
        return -2;
    }
    unsigned value = lead & (0x3Fu >> extra);
    for (; extra > 0; --extra) {
        const auto next = static_cast<unsigned char>(text[i++]);
        if ((next & 0xC0) != 0x80) {
            return -2;
        }
        value = value << 6 | (next & 0x3Fu);
    }
    return value <= 0xFF ? int(value) : -1;
}

}  // namespace

NameMatcher::NameMatcher(std::string_view text)
    : m_Text(Fold(Latin1(text))), m_Impossible(m_Text.find('\0') != std::string::npos) {}

// Sixteen places at a time, those where the text's first and last bytes both fit are tried
// whole: about twice as fast as memmem over names, the difference between a search of 256,000
// names in under a millisecond and in over one.
const char* NameMatcher::Search(const char* from, const char* end) const {
    const size_t length = m_Text.size();
#ifdef __SSE2__
    const __m128i first = _mm_set1_epi8(m_Text.front());
    const __m128i last = _mm_set1_epi8(m_Text.back());
    for (; static_cast<size_t>(end - from) >= 16 + length - 1; from += 16) {
        const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + length - 1));
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_and_si128(_mm_cmpeq_epi8(head, first), _mm_cmpeq_epi8(tail, last))));
        for (; mask != 0; mask &= mask - 1) {
            const char* place = from + __builtin_ctz(mask);
            if (std::memcmp(place, m_Text.data(), length) == 0) {
                return place;
            }
        }
    }
#endif
    // The standard library's search: memmem is not everywhere.
    const std::string_view rest(from, static_cast<size_t>(end - from));
    const size_t hit = rest.find(std::string_view(m_Text.data(), length));
    return hit == std::string_view::npos ? end : from + hit;
}

std::string NameMatcher::Latin1(std::string_view utf8) {
    std::string bytes;
    for (size_t i = 0; i < utf8.size();) {
        const int character = NextCharacter(utf8, i);
        if (character == -2) {
            return std::string(utf8);  // typed in Latin-1 already
        }
        // No name holds such a character; a zero byte never matches inside one.
        bytes += character < 0 ? '\0' : static_cast<char>(character);
    }
    return bytes;
}

std::string NameMatcher::Fold(std::string_view text) {
    std::string folded(text);
    size_t i = 0;
#ifdef __SSE2__
    // Sixteen bytes at a time, each compared as signed after its top bit is flipped: a bank's
    // names are folded for every search of it.
    const __m128i top = _mm_set1_epi8(static_cast<char>(0x80));
    for (; i + 16 <= folded.size(); i += 16) {
        auto* place = reinterpret_cast<__m128i*>(folded.data() + i);
        const __m128i bytes = _mm_loadu_si128(place);
        const __m128i t = _mm_xor_si128(bytes, top);
        const __m128i ascii = _mm_and_si128(_mm_cmpgt_epi8(t, _mm_set1_epi8('A' - 0x81)),
                                            _mm_cmpgt_epi8(_mm_set1_epi8('Z' - 0x7F), t));
        const __m128i latin =
            _mm_andnot_si128(_mm_cmpeq_epi8(t, _mm_set1_epi8(0xD7 - 0x80)),
                             _mm_and_si128(_mm_cmpgt_epi8(t, _mm_set1_epi8(0xC0 - 0x81)),
                                           _mm_cmpgt_epi8(_mm_set1_epi8(0xDE - 0x7F), t)));
        const __m128i add = _mm_and_si128(_mm_or_si128(ascii, latin), _mm_set1_epi8(0x20));
        _mm_storeu_si128(place, _mm_add_epi8(bytes, add));
    }
#endif
    for (; i < folded.size(); ++i) {
        const auto byte = static_cast<unsigned char>(folded[i]);
        // ASCII and Latin-1 capitals lie 0x20 below their small letters; 0xD7 is the sign ×.
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7)) {
            folded[i] = static_cast<char>(byte + 0x20);
        }
    }
    return folded;
}

bool NameMatcher::Matches(std::string_view name) const {
    return !m_Impossible && Fold(name).find(m_Text) != std::string::npos;
}

std::vector<int> NameMatcher::MatchingSlots(std::string_view foldedNames) const {
    std::vector<int> slots;
    if (m_Impossible) {
        return slots;
    }
    const size_t count = foldedNames.size() / BankColumns::kNameWidth;
    if (m_Text.empty()) {
        for (size_t slot = 0; slot < count; ++slot) {
            slots.push_back(static_cast<int>(slot));
        }
        return slots;
    }
    const char* begin = foldedNames.data();
    const char* end = begin + count * BankColumns::kNameWidth;
    // The zero after each name keeps a match from running into the next one.
    for (const char* from = begin; from < end;) {
        const char* hit = Search(from, end);
        if (hit == end) {
            break;
        }
        const size_t slot = static_cast<size_t>(hit - begin) / BankColumns::kNameWidth;
        slots.push_back(static_cast<int>(slot));
        from = begin + (slot + 1) * BankColumns::kNameWidth;
    }
    return slots;
}
