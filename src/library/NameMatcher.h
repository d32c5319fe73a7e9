#pragma once

#include <string>
#include <string_view>
#include <vector>

// Finds a text in voice names as the window shows them (their bytes as Latin-1), letters compared
// without regard to case. The text is UTF-8, or Latin-1 when its bytes are no UTF-8. A bank's
// names lie side by side (BankColumns), so one search of them folded covers its 256 voices.
class NameMatcher {
public:
    explicit NameMatcher(std::string_view text);

    bool Matches(std::string_view name) const;
    // The slots whose name, in a bank's folded names, holds the text; ascending.
    std::vector<int> MatchingSlots(std::string_view foldedNames) const;

    // Letters in lower case: ASCII ones and Latin-1 ones that have a capital.
    static std::string Fold(std::string_view text);
    // The UTF-8 text's Latin-1 bytes; a character beyond Latin-1 becomes a zero byte.
    static std::string Latin1(std::string_view utf8);

private:
    // The first occurrence of the text in [from, end), or end.
    const char* Search(const char* from, const char* end) const;

    std::string m_Text;
    bool m_Impossible;  // a zero byte never occurs inside a name
};
