#include "TerminalText.h"

#include <algorithm>
#include <cstdio>

namespace {

bool IsControl(unsigned char byte) {
    return byte < 0x20 || (byte >= 0x7F && byte <= 0x9F);
}

bool AppendHex(std::string& out, unsigned char byte) {
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
    out += escaped;
    return true;
}

// Appends the byte escaped, or returns false when it stands for itself.
bool AppendEscaped(std::string& out, unsigned char byte) {
    if (byte == '\\') {
        out += "\\\\";
        return true;
    }
    return IsControl(byte) && AppendHex(out, byte);
}

}  // namespace

std::string TerminalText::Latin1(std::string_view bytes) {
    std::string out;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (AppendEscaped(out, byte)) {
            continue;
        }
        if (byte < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | byte >> 6);
            out += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return out;
}

std::string TerminalText::Row(std::string_view row) {
    std::string out;
    for (int field = 0; field < 2; ++field) {
        const size_t tab = row.find('\t');
        if (tab == std::string_view::npos) {
            break;
        }
        out += Latin1(row.substr(0, tab)) + '\t';
        row.remove_prefix(tab + 1);
    }
    return out + Latin1(row);
}

// The length of the well-formed UTF-8 character at the start of text, or 0.
size_t TerminalText::CharacterLength(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    const size_t length = lead < 0x80   ? 1
                          : lead < 0xC2 ? 0
                          : lead < 0xE0 ? 2
                          : lead < 0xF0 ? 3
                          : lead < 0xF5 ? 4
                                        : 0;
    if (length == 0 || length > text.size()) {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            return 0;
        }
    }
    return length;
}

std::string TerminalText::Utf8(std::string_view text) {
    std::string out;
    while (!text.empty()) {
        const size_t length = CharacterLength(text);
        // U+0080 to U+009F are controls as well (0xC2 0x80 to 0xC2 0x9F); a byte that is no part
        // of a character, as a file name may hold, is shown as its value.
        const bool control = length == 2 && static_cast<unsigned char>(text[0]) == 0xC2 &&
                             static_cast<unsigned char>(text[1]) <= 0x9F;
        if (length <= 1 || control) {
            for (size_t i = 0; i < std::max<size_t>(length, 1); ++i) {
                const auto byte = static_cast<unsigned char>(text[i]);
                if (byte < 0x80 ? !AppendEscaped(out, byte) : !AppendHex(out, byte)) {
                    out += text[i];
                }
            }
            text.remove_prefix(std::max<size_t>(length, 1));
        } else {
            out.append(text.substr(0, length));
            text.remove_prefix(length);
        }
    }
    return out;
}
