// Frame-script code as text: one "page N" line per page, then its instructions by mnemonic.
// Whatever cannot be read as instructions is kept as "bytes" so the code comes back byte for byte.
#include <cstdio>

#include "engine/base/bytes.h"
#include "engine/scripts/ttm_opcodes.h"
#include "tools/script_tools/code_text.h"

namespace script_tools {

namespace {

constexpr const char* kIndent = "    ";

// An opcode without a name is written as 0x and four digits. The 'x' must stay lower case, because
// TtmCodeAssembler::Line accepts no other prefix for a numeric opcode.
std::string OpcodeWord(uint16_t op) {
    if (const TtmOpcodeInfo* info = TtmFindOpcode(op)) return info->name;
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%04X", op);
    return hex;
}

// This word never appears as an instruction in the text: the page lines stand for it in both
// directions.
constexpr uint16_t kPageEnd = TtmWord(TtmOp::PageEnd);

}  // namespace

// Steps through the code one instruction at a time and appends the text to `out`. Returns the
// number of page-end words it stepped over; one that lies inside a "bytes" tail is not counted,
// just as the assembler does not count it.
int DisassembleTtmCode(std::span<const uint8_t> code, std::string& out) {
    const size_t size = code.size();
    size_t at = 0;
    int page = 0;
    int pageEnds = 0;
    std::string lines;
    bool begun = false;  // the current page has at least one byte
    // The page line comes before its instructions, but whether the page is ended is known only at
    // its end. So the instructions collect in `lines` and are written after the heading.
    auto flush = [&](bool ended) {
        out += "page " + std::to_string(page) + (ended ? "" : " unended") + "\n";
        out += lines;
        lines.clear();
        begun = false;
        ++page;
    };
    // Gives up on decoding: everything from `from` to the end of the code becomes "bytes", and
    // `at` moves to the end. Callers pass the start of the instruction, so that its opcode is kept
    // too.
    auto rest = [&](size_t from) {
        AppendHexLines(lines, kIndent, "bytes", code.subspan(from));
        at = size;
    };
    while (at < size) {
        begun = true;
        // A single byte left over cannot hold an opcode. Past this check at + 2 <= size holds, so
        // the size - next subtractions below cannot wrap around.
        if (size - at < 2) {
            rest(at);
            break;
        }
        const uint16_t op = bytes::ReadLe16(code, at);
        const TtmForm form = TtmFormOf(op);
        if (op == kPageEnd) {
            at += 2;
            ++pageEnds;
            flush(true);
            continue;
        }
        std::string line = std::string(kIndent) + OpcodeWord(op);
        size_t next = at + 2;
        if (form == TtmForm::Words) {
            const int words = TtmWordOperands(op);
            if (size - next < static_cast<size_t>(2 * words)) {
                rest(at);
                break;
            }
            for (int i = 0; i < words; ++i, next += 2) {
                // Operands are shown as signed: the word 0xFFFF is written as -1, which the
                // assembler turns back into 0xFFFF.
                line += " " + std::to_string(static_cast<int16_t>(bytes::ReadLe16(code, next)));
            }
        } else if (form == TtmForm::DataBlock) {
            if (size - next < 2) {
                rest(at);
                break;
            }
            // The count is in groups of four bytes: a count of 2 means 8 data bytes. The count
            // itself is not printed, since the assembler works it out from the number of bytes.
            const size_t groupBytes = 4 * static_cast<size_t>(bytes::ReadLe16(code, next));
            next += 2;
            if (size - next < groupBytes) {
                rest(at);
                break;
            }
            for (size_t i = 0; i < groupBytes; ++i) {
                char hex[4];
                std::snprintf(hex, sizeof hex, " %02X", code[next + i]);
                line += hex;
            }
            next += groupBytes;
        } else if (form == TtmForm::Text) {
            size_t nul = next;
            while (nul < size && code[nul] != 0) ++nul;
            const size_t length = nul - next;
            // Length of the text with its zero byte, rounded up to an even number: 3 characters
            // take 4 bytes, 4 characters take 6, the last one being padding.
            const size_t field = (length + 2) & ~static_cast<size_t>(1);
            if (nul == size || size - next < field) {
                rest(at);
                break;
            }
            // The assembler always pads with zero, so writing this as a quoted text would lose the
            // byte. Only this instruction becomes "bytes"; its length is known, so decoding goes
            // on after it.
            if (field > length + 1 && code[next + length + 1] != 0) {
                // A padding byte that is not zero: kept as it stands.
                AppendHexLines(lines, kIndent, "bytes", code.subspan(at, 2 + field));
                at = next + field;
                continue;
            }
            line += " " + QuoteText(std::string_view(
                              reinterpret_cast<const char*>(code.data() + next), length));
            next += field;
        } else {
            rest(at);  // forms 8-14: nothing after this can be stepped over
            break;
        }
        lines += line + "\n";
        at = next;
    }
    // Bytes after the last page end form a page marked "unended", which tells the assembler not to
    // add a page-end word. Code that stops right at a page end, or is empty, adds no page here.
    if (begun) flush(false);
    return pageEnds;
}

// Takes one line from SplitLines, which drops lines without tokens, so t[0] exists. Lines must
// come in source order, with Finish after the last one, because a page is closed only by what
// follows it.
bool TtmCodeAssembler::Line(const TextLine& line, std::string& error) {
    const std::vector<Token>& t = line.tokens;
    const std::string& word = t[0].text;
    if (!t[0].quoted && word == "page") {
        long n = 0;
        if (t.size() < 2 || !ParseNumber(t[1], 0, 65535, n) ||
            (t.size() == 3 && t[2].text != "unended") || t.size() > 3) {
            error = LineError(line.number, "expected: page N [unended]");
            return false;
        }
        // An unended page has no page-end word, so a following page would run into it.
        if (unended_) {
            error = LineError(line.number, "no page can follow an unended page");
            return false;
        }
        // Pages must be numbered without gaps or repeats; the number is only checked and is not
        // stored in the code.
        if (n != pages_) {
            error = LineError(line.number, "page " + std::to_string(n) + " where page " +
                                               std::to_string(pages_) + " was expected");
            return false;
        }
        // The new heading closes the page before it. The first heading has nothing to close, so it
        // adds no word.
        if (open_) {
            bytes::AppendLe16(code_, kPageEnd);
            ++pageEnds_;
        }
        open_ = true;
        unended_ = t.size() == 3;
        ++pages_;
        return true;
    }
    if (!open_) {
        error = LineError(line.number, "an instruction before the first page line");
        return false;
    }
    // Raw bytes go in without any check of their meaning, and page-end words among them do not add
    // to pageEnds_.
    if (!t[0].quoted && word == "bytes") {
        for (size_t i = 1; i < t.size(); ++i) {
            uint8_t b = 0;
            if (!ParseHexByte(t[i], b)) {
                error = LineError(line.number, "bytes takes two-digit hexadecimal bytes");
                return false;
            }
            code_.push_back(b);
        }
        return true;
    }

    uint16_t op = 0;
    long value = 0;
    if (t[0].quoted) {
        error = LineError(line.number, "expected an instruction, found a text");
        return false;
    }
    if (const TtmOpcodeInfo* info = TtmFindMnemonic(word.c_str())) {
        op = info->word();
    } else if (word.size() > 2 && word[0] == '0' && word[1] == 'x' &&
               ParseNumber(t[0], 0, 0xFFFF, value)) {
        op = static_cast<uint16_t>(value);
    } else {
        error = LineError(line.number, "unknown instruction " + word);
        return false;
    }
    // Written out as an instruction, the word would end a page without pages_ or pageEnds_ knowing
    // of it.
    if (op == kPageEnd) {
        error = LineError(line.number, "pages end where the next page line starts");
        return false;
    }
    const TtmForm form = TtmFormOf(op);
    if (form == TtmForm::Invalid) {
        error = LineError(line.number, "opcode " + word + " has no operand form; use bytes");
        return false;
    }
    // The opcode goes in before its operands are checked, so code_ is complete only when Line
    // returns true.
    bytes::AppendLe16(code_, op);
    if (form == TtmForm::Words) {
        const int words = TtmWordOperands(op);
        if (t.size() != static_cast<size_t>(1 + words)) {
            error = LineError(line.number, word + " takes " + std::to_string(words) + " operand" +
                                               (words == 1 ? "" : "s"));
            return false;
        }
        for (int i = 1; i <= words; ++i) {
            // The range covers both signed and unsigned spellings of a word: -1 and 65535 both
            // store 0xFFFF.
            if (!ParseNumber(t[i], -32768, 65535, value)) {
                error = LineError(line.number, "operand " + std::to_string(i) + " of " + word +
                                                   " is not a 16-bit number");
                return false;
            }
            bytes::AppendLe16(code_, static_cast<uint16_t>(value));
        }
        return true;
    }
    if (form == TtmForm::DataBlock) {
        const size_t groupBytes = t.size() - 1;
        // The count must fit in its 16-bit word. No bytes at all is allowed and stores a count of
        // 0.
        if (groupBytes % 4 != 0 || groupBytes / 4 > 0xFFFF) {
            error = LineError(line.number, word + " takes hexadecimal bytes in groups of four");
            return false;
        }
        bytes::AppendLe16(code_, static_cast<uint16_t>(groupBytes / 4));
        for (size_t i = 1; i < t.size(); ++i) {
            uint8_t b = 0;
            if (!ParseHexByte(t[i], b)) {
                error = LineError(line.number, word + " takes two-digit hexadecimal bytes");
                return false;
            }
            code_.push_back(b);
        }
        return true;
    }
    if (t.size() != 2 || !t[1].quoted) {
        error = LineError(line.number, word + " takes one quoted text");
        return false;
    }
    const std::string& text = t[1].text;
    code_.insert(code_.end(), text.begin(), text.end());
    code_.push_back(0);
    // Keeps the next opcode at the same offset the disassembler computes: 4 characters and the
    // zero make 5 bytes, so one more zero is added.
    if ((text.size() + 1) % 2) code_.push_back(0);
    return true;
}

// Closes the last page, which has no following heading to do it, unless it was marked "unended".
// Clearing open_ keeps a second call from adding another page end.
bool TtmCodeAssembler::Finish(std::string&) {
    if (open_ && !unended_) {
        bytes::AppendLe16(code_, kPageEnd);
        ++pageEnds_;
    }
    open_ = false;
    return true;
}

}  // namespace script_tools
