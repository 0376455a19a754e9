// Lines and tokens of the script text form, and the small text helpers both script kinds share.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace script_tools {

struct Token {
    bool quoted = false;  // a "..." text (escapes resolved); otherwise a bare word
    std::string text;
};

struct TextLine {
    int number = 0;  // 1-based line number in the source
    std::vector<Token> tokens;
};

// Splits the text into lines of tokens; blank lines and comments (from ';' outside a quoted text
// to the end of the line) are dropped. False with error "line N: ..." on a bad quoted text.
bool SplitLines(std::string_view text, std::vector<TextLine>& lines, std::string& error);

// Decimal (optionally signed) or 0x hexadecimal, within [low, high].
bool ParseNumber(const Token& token, long low, long high, long& value);
// Two hexadecimal digits.
bool ParseHexByte(const Token& token, uint8_t& value);

// A quoted text with the escapes \" \\ and \xNN for bytes outside printable ASCII.
std::string QuoteText(std::string_view text);
// Lines of "WORD 01 02 ..." with 16 bytes per line, each indented by `indent`.
void AppendHexLines(std::string& out, const char* indent, const char* word,
                    std::span<const uint8_t> data);

std::string LineError(int line, const std::string& message);

}  // namespace script_tools
