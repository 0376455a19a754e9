// wsprintfA: the system's small formatter. Its 'l' size is 32 bits (a Windows long), so the
// arguments are read as the Windows programs pass them, whatever the host's long is.
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <string>

#include "win_user.h"

namespace {

// Builds the text in a string first and copies it to the caller's buffer at the end, cut to this
// many characters. The terminator comes on top, so a buffer for the longest result needs 1025
// bytes. Each conversion is read as flags, width, precision, size and letter, turned into a body
// by Digits or a copy, and then widened by Pad.
constexpr size_t kLimit = 1024;

// The width is a minimum and never cuts. Zeros go between the sign and the digits, so -42 in width
// 6 becomes -00042; left-aligned text is always filled with spaces, as zeros behind a number would
// change its value.
void Pad(std::string& out, const std::string& body, int width, bool left, char fill) {
    int padding = width - static_cast<int>(body.size());
    if (padding <= 0) {
        out += body;
        return;
    }
    if (left) {
        out += body;
        out.append(static_cast<size_t>(padding), ' ');
    } else if (fill == '0' && !body.empty() && body[0] == '-') {
        out += '-';
        out.append(static_cast<size_t>(padding), '0');
        out.append(body, 1);
    } else {
        out.append(static_cast<size_t>(padding), fill);
        out += body;
    }
}

std::string Digits(uint64_t v, unsigned base, bool upper) {
    const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string s;
    // Runs at least once, so zero gives "0". The lowest digit comes first, hence the insertion at
    // the front.
    do {
        s.insert(s.begin(), set[v % base]);
        v /= base;
    } while (v);
    return s;
}

}  // namespace

int wsprintfA(LPSTR buffer, LPCSTR format, ...) {
    if (!buffer) return 0;
    if (!format) {
        buffer[0] = '\0';
        return 0;
    }
    va_list args;
    va_start(args, format);
    std::string out;
    // The limit is checked between items only, so one long item may overshoot it; the surplus is
    // cut after the loop.
    for (const char* p = format; *p && out.size() < kLimit; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        ++p;
        if (*p == '%') {
            out += '%';
            continue;
        }
        bool left = false, hash = false;
        char fill = ' ';
        for (;; ++p) {
            if (*p == '-')
                left = true;
            else if (*p == '0')
                fill = '0';
            else if (*p == '#')
                hash = true;
            else
                break;
        }
        int width = 0;
        while (*p >= '0' && *p <= '9') width = width * 10 + (*p++ - '0');
        // -1 means that no precision was given; a lone dot means 0.
        int precision = -1;
        if (*p == '.') {
            ++p;
            precision = 0;
            while (*p >= '0' && *p <= '9') precision = precision * 10 + (*p++ - '0');
        }
        bool wide64 = false;
        // Skipped without effect, because an integer is read as 32 bits unless I64 is given.
        if (*p == 'l' || *p == 'h') {
            ++p;
        } else if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
            wide64 = true;
            p += 3;
        }
        // A format ending inside a conversion stops here, before the loop could step past the
        // terminator.
        if (!*p) break;
        std::string body;
        switch (*p) {
            case 'd':
            case 'i': {
                int64_t v = wide64 ? va_arg(args, int64_t) : va_arg(args, int32_t);
                // Negating the smallest 64-bit value would overflow, so one is added before and
                // after: -5 becomes -4, then 4, then 5.
                body = v < 0 ? "-" + Digits(static_cast<uint64_t>(-(v + 1)) + 1, 10, false)
                             : Digits(static_cast<uint64_t>(v), 10, false);
                break;
            }
            case 'u':
                body = Digits(wide64 ? va_arg(args, uint64_t) : va_arg(args, uint32_t), 10, false);
                break;
            case 'x':
            case 'X': {
                uint64_t v = wide64 ? va_arg(args, uint64_t) : va_arg(args, uint32_t);
                body = Digits(v, 16, *p == 'X');
                if (hash && v) body = (*p == 'X' ? "0X" : "0x") + body;
                break;
            }
            case 'c':
                // A char reaches a variadic function as an int and must be read as one.
                body = std::string(1, static_cast<char>(va_arg(args, int)));
                break;
            case 's': {
                const char* s = va_arg(args, const char*);
                if (!s) s = "(null)";
                // The length is taken before the precision applies, so the string must be
                // terminated even for "%.3s", which turns "window" into "win".
                size_t n = std::strlen(s);
                if (precision >= 0 && static_cast<size_t>(precision) < n) n = precision;
                body.assign(s, n);
                fill = ' ';
                break;
            }
            default:
                // An unknown letter is written as itself and takes no argument.
                body = std::string(1, *p);
                break;
        }
        // For numbers the precision is the least count of digits, not counting the sign: -42 with
        // precision 4 becomes -0042.
        if (precision >= 0 && *p != 's' && *p != 'c') {
            bool negative = !body.empty() && body[0] == '-';
            std::string digits = negative ? body.substr(1) : body;
            if (static_cast<int>(digits.size()) < precision)
                digits.insert(0, static_cast<size_t>(precision) - digits.size(), '0');
            body = (negative ? "-" : "") + digits;
        }
        Pad(out, body, width, left, fill);
    }
    va_end(args);
    if (out.size() > kLimit) out.resize(kLimit);
    std::memcpy(buffer, out.data(), out.size());
    buffer[out.size()] = '\0';
    // The count leaves out the terminator.
    return static_cast<int>(out.size());
}
