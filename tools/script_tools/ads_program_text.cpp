// Scene-script programs as text: one "scene N" line per scene, then its instructions by mnemonic,
// indented by their blocks. The end word of each scene comes from the next scene line.
//
// Indentation stops growing at kIndentedLevels: a line deeper than that is written at that
// indentation with its depth in brackets ("[40] PLAY 1 2 0 1"), so the text of a deeply nested
// scene stays linear in its size. The assembler ignores indentation and depth marks alike.
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/base/bytes.h"
#include "engine/scripts/ads_opcodes.h"
#include "tools/script_tools/code_text.h"

namespace script_tools {

namespace {

constexpr int kIndentedLevels = 16;
// The word that closes a scene. In the text it shows only as the start of the next scene line or
// the end of the program, unless it has to be written as a raw word.
constexpr uint16_t kEnd = AdsWord(AdsOp::End);

// Two characters for the prefix, four digits and the closing zero make 7, which fits the buffer of
// 8.
std::string HexWord(uint16_t w) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%04X", w);
    return hex;
}

// The start of a line at this block level: four spaces a level, and the depth mark past the
// indented levels.
std::string LineStart(int level) {
    // Level 0 is already indented by four spaces, under its scene line. Level 15 gets 64 spaces;
    // from level 16 on the indentation stays at 68 and the mark gives the depth, as in "[16] ".
    if (level < kIndentedLevels) return std::string(4 * (level + 1), ' ');
    return std::string(4 * (kIndentedLevels + 1), ' ') + "[" + std::to_string(level) + "] ";
}

// "[N]": the depth mark of a deep line.
bool IsDepthMark(const Token& token) {
    const std::string& text = token.text;
    // Three characters are the least a mark can have, so "[]" is refused, and a quoted text never
    // counts as a mark.
    if (token.quoted || text.size() < 3 || text.front() != '[' || text.back() != ']') return false;
    for (size_t i = 1; i + 1 < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    return true;
}

// The kinds of open block on the disassembler's stack. Each is closed only by its own end
// instruction.
enum class Block { If, While, Random };

}  // namespace

// Goes through the words once, scene by scene, and keeps a stack of open blocks that serves the
// indentation alone. Words that do not decode are written in hexadecimal, so malformed programs
// still give text that the assembler turns back into the same words.
void DisassembleAdsProgram(std::span<const uint8_t> program, std::string& out) {
    const size_t words = program.size() / 2;
    auto word = [&](size_t i) { return bytes::ReadLe16(program, 2 * i); };
    // The body is collected apart from its heading, because whether the heading says "unended" is
    // known only after the scene's last word, and for the last scene only after the check for an
    // odd byte.
    struct Scene {
        int16_t number;
        std::string body;
        bool ended;
    };
    std::vector<Scene> scenes;
    size_t i = 0;
    while (i < words) {
        // The first word of a scene is taken as its number without a look at its value, so it is
        // never mistaken for an end word.
        const int16_t number = static_cast<int16_t>(word(i++));
        std::string body;
        std::vector<Block> stack;
        // A test does not open its block at once, since its condition may go on over several
        // lines. With a test, an And, a second test and then a play instruction, the first three
        // stay at one level, and the block is pushed when the fourth arrives, which is indented.
        bool pendingOpen = false;
        Block pending = Block::If;
        bool previousJoin = false;
        bool ended = false;
        while (i < words) {
            const uint16_t w = word(i);
            // Compared only where an instruction can start. Operands are skipped together with
            // their instruction, so an operand of the same value does not end the scene.
            if (w == kEnd) {
                ++i;
                ended = true;
                break;
            }
            const AdsOpcodeInfo* info = AdsFindOpcode(w);
            const AdsRole role = info ? info->role : AdsRole::Unlisted;
            const int operands = info ? info->operands : 0;
            // False when the program stops in the middle of the operands. The opcode is then
            // written as a raw word and the words after it are tried one by one.
            const bool fits = i + 1 + operands <= words;
            const bool join = role == AdsRole::And || role == AdsRole::Or;
            const bool test = role == AdsRole::WhileTest || role == AdsRole::IfTest;
            // A join always continues the condition, and so does a test right after a join. Any
            // other line ends the condition and opens the waiting block.
            const bool continuation = join || (test && previousJoin);
            if (!continuation && pendingOpen) {
                stack.push_back(pending);
                pendingOpen = false;
            }
            auto closes = [&](Block kind) {
                // Pops only when the innermost block is of the right kind. A stray end instruction
                // leaves the stack alone and is printed at the current level.
                if (!stack.empty() && stack.back() == kind) {
                    stack.pop_back();
                    return true;
                }
                return false;
            };
            int level = static_cast<int>(stack.size());
            if (fits && info) {
                // Else steps out for its own line but does not pop, so the lines after it are
                // indented as part of the same block.
                if (role == AdsRole::Else && !stack.empty() && stack.back() == Block::If) level--;
                if (role == AdsRole::EndIf && closes(Block::If)) level--;
                if (role == AdsRole::EndWhile && closes(Block::While)) level--;
                if (role == AdsRole::EndRandom && closes(Block::Random)) level--;
            }
            std::string line = LineStart(level);
            if (!fits || !info) {
                line += HexWord(w);
                ++i;
            } else {
                line += info->name;
                // Such a mnemonic is shared by the tests of both variables. The number comes from
                // the opcode found, not from an operand word, and the assembler uses it to choose
                // the opcode again.
                if (info->textNamesVariable) line += " " + std::to_string(info->variable);
                for (int k = 1; k <= operands; ++k) {
                    line += " " + std::to_string(static_cast<int16_t>(word(i + k)));
                }
                i += 1 + operands;
                // A test after a join belongs to the block already waiting, so it must not start a
                // second one, which would need a second end.
                if (test && !previousJoin) {
                    pendingOpen = true;
                    pending = role == AdsRole::IfTest ? Block::If : Block::While;
                }
                // Unlike a test, Random has no condition to wait for, so its block is open from
                // the next line on.
                if (role == AdsRole::Random) stack.push_back(Block::Random);
            }
            body += line + "\n";
            previousJoin = fits && info && join;
        }
        scenes.push_back({number, std::move(body), ended});
    }
    if (program.size() % 2 && !scenes.empty()) {
        // A byte after the last word: the last end word becomes a plain word so that the byte
        // can follow it inside the scene.
        Scene& last = scenes.back();
        if (last.ended) last.body += LineStart(0) + HexWord(kEnd) + "\n";
        // If the scene stayed marked as ended, Finish would add another end word after the byte,
        // and the assembled program would differ from the one read.
        last.ended = false;
        AppendHexLines(last.body, "    ", "bytes", program.subspan(program.size() - 1));
    }
    for (const Scene& scene : scenes) {
        out += "scene " + std::to_string(scene.number) + (scene.ended ? "" : " unended") + "\n" +
               scene.body;
    }
}

// Assembles one line by appending its words to program_ as they are parsed. A line that fails part
// way may have added some already, so the program is of use only if every call succeeded. The line
// must have at least one token.
bool AdsProgramAssembler::Line(const TextLine& line, std::string& error) {
    std::span<const Token> t = line.tokens;
    const bool marked = IsDepthMark(t[0]);
    if (marked) {
        // The mark is dropped before anything is counted, so the token numbers below are the same
        // for marked and unmarked lines.
        t = t.subspan(1);
        if (t.empty()) {
            error = LineError(line.number, "a depth mark stands before an instruction");
            return false;
        }
    }
    const std::string& word = t[0].text;
    long value = 0;
    if (t[0].quoted) {
        error = LineError(line.number, "expected an instruction, found a text");
        return false;
    }
    if (word == "scene") {
        // The range takes both signed and unsigned spellings of a word: -1 and 65535 both store
        // 0xFFFF. A depth mark is refused here, since scene lines are never nested.
        if (t.size() < 2 || !ParseNumber(t[1], -32768, 65535, value) ||
            (t.size() == 3 && t[2].text != "unended") || t.size() > 3 || marked) {
            error = LineError(line.number, "expected: scene N [unended]");
            return false;
        }
        // Without an end word between them, the next scene's number would read as one more word of
        // the unended scene.
        if (unended_) {
            error = LineError(line.number, "no scene can follow an unended scene");
            return false;
        }
        // The end word of the previous scene is written now, when its successor shows that it is
        // over. The last scene gets its own from Finish.
        if (open_) bytes::AppendLe16(program_, kEnd);
        bytes::AppendLe16(program_, static_cast<uint16_t>(value));
        open_ = true;
        unended_ = t.size() == 3;
        return true;
    }
    if (!open_) {
        error = LineError(line.number, "an instruction before the first scene line");
        return false;
    }
    if (word == "bytes") {
        for (size_t i = 1; i < t.size(); ++i) {
            uint8_t b = 0;
            if (!ParseHexByte(t[i], b)) {
                error = LineError(line.number, "bytes takes two-digit hexadecimal bytes");
                return false;
            }
            program_.push_back(b);
        }
        return true;
    }
    if (word.size() > 2 && word[0] == '0' && word[1] == 'x') {
        // Raw words, for what is not an instruction.
        for (size_t i = 0; i < t.size(); ++i) {
            if (!ParseNumber(t[i], -32768, 65535, value)) {
                error = LineError(line.number, "not a 16-bit word: " + t[i].text);
                return false;
            }
            bytes::AppendLe16(program_, static_cast<uint16_t>(value));
        }
        return true;
    }
    const AdsOpcodeInfo* info = AdsFindMnemonic(word.c_str());
    if (!info) {
        error = LineError(line.number, "unknown instruction " + word);
        return false;
    }
    // Scene lines and Finish supply the end words; one written by hand as a mnemonic would give
    // the scene two.
    if (info->role == AdsRole::End) {
        error = LineError(line.number, "scenes end where the next scene line starts");
        return false;
    }
    size_t first = 1;
    if (info->textNamesVariable) {
        // The lookup by mnemonic alone cannot tell the variables apart, so info is replaced by the
        // entry for the variable named. Its opcode and operand count are the ones used from here
        // on.
        if (t.size() < 2 || !ParseNumber(t[1], 1, 2, value) ||
            !(info = AdsFindVariableTest(word.c_str(), static_cast<int>(value)))) {
            error = LineError(line.number, word + " names variable 1 or 2 first");
            return false;
        }
        // The variable is part of the opcode already, so it is skipped and not stored as an
        // operand.
        first = 2;
    }
    // Checked before anything is appended, so a wrong number of operands leaves the program as it
    // was.
    if (t.size() != first + info->operands) {
        error = LineError(line.number, word + " takes " + std::to_string(info->operands) +
                                           " operand" + (info->operands == 1 ? "" : "s"));
        return false;
    }
    bytes::AppendLe16(program_, info->word());
    for (size_t i = first; i < t.size(); ++i) {
        if (!ParseNumber(t[i], -32768, 65535, value)) {
            error = LineError(line.number,
                              "operand of " + word + " is not a 16-bit number: " + t[i].text);
            return false;
        }
        bytes::AppendLe16(program_, static_cast<uint16_t>(value));
    }
    return true;
}

// To be called after the last line. The last scene gets its end word unless it was declared
// unended, and clearing open_ keeps a second call from adding another.
bool AdsProgramAssembler::Finish(std::string&) {
    if (open_ && !unended_) bytes::AppendLe16(program_, kEnd);
    open_ = false;
    return true;
}

}  // namespace script_tools
