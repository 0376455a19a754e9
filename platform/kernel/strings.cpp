// The C runtime's comparisons without case. ASCII only, as the names they compare (resource and
// file names, INI keys) are.
#include <cstddef>

#include "internal/bytes.h"
#include "win_crt.h"

namespace {
// Compared as unsigned bytes after folding, as the runtime does.
int Fold(char c) {
    return static_cast<unsigned char>(platform::bytes::AsciiLower(c));
}
}  // namespace

int _stricmp(const char* a, const char* b) {
    return _strnicmp(a, b, static_cast<size_t>(-1));
}

int _strnicmp(const char* a, const char* b, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        int ca = Fold(a[i]);
        int cb = Fold(b[i]);
        if (ca != cb) return ca - cb;
        if (ca == 0) return 0;
    }
    return 0;
}

char* _strupr(char* text) {
    for (char* p = text; p && *p; ++p) *p = platform::bytes::AsciiUpper(*p);
    return text;
}
