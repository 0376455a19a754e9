#include <cstdio>
#include <string>

#include "tools/archive_tools/pack_encoders.h"
#include "tools/resarc/commands.h"

namespace resarc {

namespace {
constexpr char kUsage[] =
    "usage: resarc decode METHOD < PACKED > DATA\n"
    "Unpacks raw packed data of one method (0 stored, 1 run-length, 2 LZW), without the method\n"
    "byte and size of a packed chunk. Method 2 is the 12-bit code stream of the compress program\n"
    "without its 3-byte header.\n";
}  // namespace

int RunDecode(int argc, char** argv) {
    if (WantsHelp(argc, argv)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    int method = 0;
    if (argc != 2) return UsageError("decode", "expected a method", kUsage);
    if (!ParseMethod(argv[1], &method)) {
        return UsageError("decode", std::string("unknown method '") + argv[1] + "'", kUsage);
    }
    std::vector<uint8_t> packed;
    if (!ReadAll(stdin, &packed)) return Fail("decode", "cannot read standard input");
    std::vector<uint8_t> data;
    if (!archive_tools::DecodeMethod(method, packed, &data)) {
        return Fail("decode", "cannot open the packed data");
    }
    if (!WriteAll(stdout, data)) return Fail("decode", "cannot write standard output");
    return 0;
}

}  // namespace resarc
