/*
 * Turns script text into lines of tokens, reads numbers and bytes out of single tokens, and writes
 * bytes back as quoted text or hexadecimal lines. SplitLines comes first and resolves the escapes;
 * ParseNumber and ParseHexByte then take one token each and refuse a quoted one, so "12" in quotes
 * is not a number. QuoteText is the inverse of the quoted branch of SplitLines for text without
 * zero bytes, so the escapes of the two must change together. No state is kept between calls.
 */
#include "tools/script_tools/text_lines.h"

#include <cstdio>
#include <cstdlib>

namespace script_tools {

std::string LineError(int line, const std::string& message) {
    return "line " + std::to_string(line) + ": " + message;
}

namespace {

// Gives -1 for a character that is not a hexadecimal digit; callers test for that before they use
// the value.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// '\r' counts as space, so lines ending in CR LF give the same tokens as lines ending in LF.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

}  // namespace

bool SplitLines(std::string_view text, std::vector<TextLine>& lines, std::string& error) {
    lines.clear();
    int number = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        // The last line needs no '\n': its end becomes text.size(), which also ends the loop
        // below.
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++number;
        TextLine parsed;
        parsed.number = number;
        size_t i = 0;
        while (i < line.size()) {
            if (IsSpace(line[i])) {
                ++i;
                continue;
            }
            if (line[i] == ';') break;
            Token token;
            if (line[i] == '"') {
                token.quoted = true;
                ++i;
                bool closed = false;
                while (i < line.size()) {
                    char c = line[i++];
                    if (c == '"') {
                        closed = true;
                        break;
                    }
                    if (c != '\\') {
                        token.text.push_back(c);
                        continue;
                    }
                    // A backslash as the last character of a line leaves `closed` false, so it is
                    // reported as an unclosed text.
                    if (i >= line.size()) break;
                    char e = line[i++];
                    if (e == '"' || e == '\\') {
                        // Exactly two digits are taken: \x4142 gives the byte 0x41 followed by the
                        // characters 42.
                        token.text.push_back(e);
                    } else if (e == 'x' && i + 1 < line.size() && HexDigit(line[i]) >= 0 &&
                               HexDigit(line[i + 1]) >= 0) {
                        token.text.push_back(
                            static_cast<char>(HexDigit(line[i]) * 16 + HexDigit(line[i + 1])));
                        i += 2;
                    } else {
                        error = LineError(number, std::string("unknown escape \\") + e);
                        return false;
                    }
                }
                if (!closed) {
                    error = LineError(number, "text not closed by \"");
                    return false;
                }
                // Frame scripts end a text at its first zero byte, so a zero inside would cut it
                // short when read back.
                if (token.text.find('\0') != std::string::npos) {
                    error = LineError(number, "a text cannot hold \\x00");
                    return false;
                }
            } else {
                // A quote or ';' also ends a bare word, so abc"d" gives two tokens without a space
                // between them.
                while (i < line.size() && !IsSpace(line[i]) && line[i] != ';' && line[i] != '"') {
                    token.text.push_back(line[i++]);
                }
            }
            parsed.tokens.push_back(std::move(token));
        }
        if (!parsed.tokens.empty()) lines.push_back(std::move(parsed));
        if (end == text.size()) break;
    }
    return true;
}

// `value` is written only on success. A bare "0x" is too short for the hexadecimal branch and
// fails on its 'x' as a decimal.
bool ParseNumber(const Token& token, long low, long high, long& value) {
    if (token.quoted || token.text.empty()) return false;
    const std::string& s = token.text;
    long v = 0;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        // At most eight digits after 0x; the range check at the end then narrows the result.
        if (s.size() > 10) return false;
        for (size_t i = 2; i < s.size(); ++i) {
            const int d = HexDigit(s[i]);
            if (d < 0) return false;
            v = v * 16 + d;
        }
    } else {
        size_t i = 0;
        bool negative = false;
        if (s[0] == '-' || s[0] == '+') {
            negative = s[0] == '-';
            i = 1;
        }
        if (i == s.size() || s.size() > 12) return false;
        for (; i < s.size(); ++i) {
            if (s[i] < '0' || s[i] > '9') return false;
            v = v * 10 + (s[i] - '0');
        }
        if (negative) v = -v;
    }
    if (v < low || v > high) return false;
    value = v;
    return true;
}

bool ParseHexByte(const Token& token, uint8_t& value) {
    if (token.quoted || token.text.size() != 2) return false;
    const int hi = HexDigit(token.text[0]), lo = HexDigit(token.text[1]);
    if (hi < 0 || lo < 0) return false;
    value = static_cast<uint8_t>(hi * 16 + lo);
    return true;
}

std::string QuoteText(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        // Where char is signed, a byte such as 0xE9 would be negative and print as more than two
        // digits.
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(c);
        } else if (u >= 0x20 && u < 0x7F) {
            out.push_back(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", u);
            out += hex;
        }
    }
    out.push_back('"');
    return out;
}

void AppendHexLines(std::string& out, const char* indent, const char* word,
                    std::span<const uint8_t> data) {
    // 20 bytes give a line of 16 and a line of 4; empty data adds no line.
    for (size_t i = 0; i < data.size(); i += 16) {
        out += indent;
        out += word;
        for (size_t j = i; j < i + 16 && j < data.size(); ++j) {
            char hex[4];
            std::snprintf(hex, sizeof hex, " %02X", data[j]);
            out += hex;
        }
        out += '\n';
    }
}

}  // namespace script_tools
