/*
 * Packs standard input to standard output in one go: the whole input is read, encoded in memory
 * and then written. Nothing is written until the packing is complete, so a read error leaves the
 * output empty.
 */
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/archive_tools/pack_encoders.h"
#include "tools/resarc/commands.h"

namespace resarc {

namespace {
constexpr char kUsage[] =
    "usage: resarc encode [--no-clear] METHOD < DATA > PACKED\n"
    "Packs data with one method (0 stored, 1 run-length, 2 LZW) and writes the raw packed data,\n"
    "without the method byte and size of a packed chunk. Method 2 writes the 12-bit code stream\n"
    "of the compress program without its header; --no-clear keeps the full code table to the end\n"
    "instead of starting afresh when the ratio drops.\n";
}  // namespace

int RunEncode(int argc, char** argv) {
    if (WantsHelp(argc, argv)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    archive_tools::LzwOptions options;
    int arg = 1;
    // The flag is recognised only in front of the method; after it, the argument count below is
    // wrong and the usage is shown.
    if (arg < argc && std::strcmp(argv[arg], "--no-clear") == 0) {
        options.clearWhenRatioDrops = false;
        ++arg;
    }
    int method = 0;
    // Exactly one argument must be left once the flag is passed over.
    if (argc - arg != 1) return UsageError("encode", "expected a method", kUsage);
    if (!ParseMethod(argv[arg], &method)) {
        return UsageError("encode", std::string("unknown method '") + argv[arg] + "'", kUsage);
    }
    std::vector<uint8_t> data;
    if (!ReadAll(stdin, &data)) return Fail("encode", "cannot read standard input");
    std::vector<uint8_t> packed;
    // Only LZW takes the options, so --no-clear is accepted with the other methods but changes
    // nothing.
    if (method == 2) {
        packed = archive_tools::EncodeLzw(data, options);
    } else {
        archive_tools::EncodeMethod(method, data, &packed);
    }
    if (!WriteAll(stdout, packed)) return Fail("encode", "cannot write standard output");
    return 0;
}

}  // namespace resarc
