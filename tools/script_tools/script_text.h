// Text form of frame scripts (.TTM) and scene scripts (.ADS): the assembler turns the text into an
// archive member, the disassembler reads any member of those formats back to text. The text form
// is described in tools/scriptasm/README.md.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace script_tools {

enum class ScriptKind { Unknown, Ttm, Ads };

// Assembles a script text. On failure returns false and sets `error` to "line N: message".
bool Assemble(std::string_view text, std::vector<uint8_t>& member, std::string& error);

// Disassembles a member (the bytes of a .TTM or .ADS resource). On failure returns false and sets
// `error`.
bool Disassemble(std::span<const uint8_t> member, std::string& text, std::string& error);

// Which kind of member the bytes are (by their chunks), or Unknown.
ScriptKind MemberKind(std::span<const uint8_t> member);

// Only the unpacked code of a frame script, or the unpacked program of a scene script: handy for
// tests that look at the words.
bool AssembleCode(std::string_view text, ScriptKind& kind, std::vector<uint8_t>& code,
                  std::string& error);

}  // namespace script_tools
