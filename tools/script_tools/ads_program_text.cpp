// Scene-script programs as text: one "scene N" line per scene, then its instructions by mnemonic,
// indented by their blocks. The end word of each scene comes from the next scene line.
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/scripts/ads.h"
#include "tools/script_tools/code_text.h"

namespace script_tools {

namespace {

constexpr uint16_t kAnd = 0x1420, kOr = 0x1430, kElse = 0x1500, kEndIf = 0x1510, kEndWhile = 0x1520,
                   kRandom = 0x3010, kEndRandom = 0x30FF, kEnd = 0xFFFF;

bool IsWhileTest(uint16_t w) {
    return w >= 0x1010 && w <= 0x1080 && (w & 0x000F) == 0;
}
bool IsIfTest(uint16_t w) {
    return (w >= 0x1310 && w <= 0x1390 && (w & 0x000F) == 0) || w == 0x13A0 || w == 0x13A1 ||
           w == 0x13B0 || w == 0x13B1 || w == 0x13C0 || w == 0x13C1;
}
// The variable tests of variables 1 and 2 share a mnemonic; the text names the variable.
bool IsVariablePair(uint16_t w) {
    return w >= 0x13A0 && w <= 0x13C1 && (w & 0x000E) == 0;
}

std::string HexWord(uint16_t w) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%04X", w);
    return hex;
}

enum class Block { If, While, Random };

}  // namespace

void DisassembleAdsProgram(std::span<const uint8_t> program, std::string& out) {
    const size_t words = program.size() / 2;
    auto word = [&](size_t i) { return GetWord(program, 2 * i); };
    struct Scene {
        int16_t number;
        std::string body;
        bool ended;
    };
    std::vector<Scene> scenes;
    size_t i = 0;
    while (i < words) {
        const int16_t number = static_cast<int16_t>(word(i++));
        std::string body;
        std::vector<Block> stack;
        bool pendingOpen = false;
        Block pending = Block::If;
        bool previousJoin = false;
        bool ended = false;
        while (i < words) {
            const uint16_t w = word(i);
            if (w == kEnd) {
                ++i;
                ended = true;
                break;
            }
            const AdsOpcodeInfo* info = AdsFindOpcode(w);
            const int operands = info ? info->operands : 0;
            const bool fits = i + 1 + operands <= words;
            const bool join = w == kAnd || w == kOr;
            const bool test = IsWhileTest(w) || IsIfTest(w);
            const bool continuation = join || (test && previousJoin);
            if (!continuation && pendingOpen) {
                stack.push_back(pending);
                pendingOpen = false;
            }
            auto closes = [&](Block kind) {
                if (!stack.empty() && stack.back() == kind) {
                    stack.pop_back();
                    return true;
                }
                return false;
            };
            int level = static_cast<int>(stack.size());
            if (fits && info) {
                if (w == kElse && !stack.empty() && stack.back() == Block::If) level--;
                if (w == kEndIf && closes(Block::If)) level--;
                if (w == kEndWhile && closes(Block::While)) level--;
                if (w == kEndRandom && closes(Block::Random)) level--;
            }
            std::string line(4 * (level + 1), ' ');
            if (!fits || !info) {
                line += HexWord(w);
                ++i;
            } else {
                line += info->name;
                if (IsVariablePair(w)) line += (w & 1) ? " 2" : " 1";
                for (int k = 1; k <= operands; ++k) {
                    line += " " + std::to_string(static_cast<int16_t>(word(i + k)));
                }
                i += 1 + operands;
                if (test && !previousJoin) {
                    pendingOpen = true;
                    pending = IsIfTest(w) ? Block::If : Block::While;
                }
                if (w == kRandom) stack.push_back(Block::Random);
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
        if (last.ended) last.body += "    " + HexWord(kEnd) + "\n";
        last.ended = false;
        AppendHexLines(last.body, "    ", "bytes", program.subspan(program.size() - 1));
    }
    for (const Scene& scene : scenes) {
        out += "scene " + std::to_string(scene.number) + (scene.ended ? "" : " unended") + "\n" +
               scene.body;
    }
}

bool AdsProgramAssembler::Line(const TextLine& line, std::string& error) {
    const std::vector<Token>& t = line.tokens;
    const std::string& word = t[0].text;
    long value = 0;
    if (t[0].quoted) {
        error = LineError(line.number, "expected an instruction, found a text");
        return false;
    }
    if (word == "scene") {
        if (t.size() < 2 || !ParseNumber(t[1], -32768, 65535, value) ||
            (t.size() == 3 && t[2].text != "unended") || t.size() > 3) {
            error = LineError(line.number, "expected: scene N [unended]");
            return false;
        }
        if (unended_) {
            error = LineError(line.number, "no scene can follow an unended scene");
            return false;
        }
        if (open_) PutWord(program_, kEnd);
        PutWord(program_, static_cast<uint16_t>(value));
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
            PutWord(program_, static_cast<uint16_t>(value));
        }
        return true;
    }
    const AdsOpcodeInfo* info = AdsFindMnemonic(word.c_str());
    if (!info) {
        error = LineError(line.number, "unknown instruction " + word);
        return false;
    }
    if (info->opcode == kEnd) {
        error = LineError(line.number, "scenes end where the next scene line starts");
        return false;
    }
    uint16_t op = info->opcode;
    size_t first = 1;
    if (IsVariablePair(op)) {
        if (t.size() < 2 || !ParseNumber(t[1], 1, 2, value)) {
            error = LineError(line.number, word + " names variable 1 or 2 first");
            return false;
        }
        op = static_cast<uint16_t>((op & ~1) | (value == 2 ? 1 : 0));
        first = 2;
    }
    if (t.size() != first + info->operands) {
        error = LineError(line.number, word + " takes " + std::to_string(info->operands) +
                                           " operand" + (info->operands == 1 ? "" : "s"));
        return false;
    }
    PutWord(program_, op);
    for (size_t i = first; i < t.size(); ++i) {
        if (!ParseNumber(t[i], -32768, 65535, value)) {
            error = LineError(line.number,
                              "operand of " + word + " is not a 16-bit number: " + t[i].text);
            return false;
        }
        PutWord(program_, static_cast<uint16_t>(value));
    }
    return true;
}

bool AdsProgramAssembler::Finish(std::string&) {
    if (open_ && !unended_) PutWord(program_, kEnd);
    open_ = false;
    return true;
}

}  // namespace script_tools
