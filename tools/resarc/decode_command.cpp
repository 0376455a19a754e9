/*
 * Unpacks standard input to standard output as a stream. DecodePackedFrom reads the input
 * descriptor and passes each decoded piece to a callback that writes it, so the whole output is
 * not gathered here. Its result then decides between success and a reported failure.
 */
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/archive_tools/packed_stream.h"
#include "tools/resarc/commands.h"

namespace resarc {

namespace {
constexpr char kUsage[] =
    "usage: resarc decode METHOD < PACKED > DATA\n"
    "Unpacks raw packed data of one method (0 stored, 1 run-length, 2 LZW), without the method\n"
    "byte and size of a packed chunk. Method 2 is the 12-bit code stream of the compress program\n"
    "without its 3-byte header. Damaged data: what could be decoded is written, then the damage\n"
    "and the byte of the input where it was found are reported, and the exit status is 1.\n";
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
    // Standard input is decoded as it arrives and each piece goes straight out.
    std::string message;
    const archive_tools::DecodeEnd end = archive_tools::DecodePackedFrom(
        method, STDIN_FILENO, "standard input",
        [](const uint8_t* data, size_t size, std::string* error) {
            // A short write returns false with the reason in error, which tells the decoder that
            // the piece was not taken.
            if (std::fwrite(data, 1, size, stdout) == size) return true;
            *error = std::string("cannot write standard output: ") + std::strerror(errno);
            return false;
        },
        &message);
    // The flush runs whatever the result, so the data decoded before any damage still gets out.
    // After Failed a flush error is not reported, because message already holds the first cause.
    if (std::fflush(stdout) != 0 && end != archive_tools::DecodeEnd::Failed) {
        return Fail("decode", std::string("cannot write standard output: ") + std::strerror(errno));
    }
    // Damaged input ends here too, with status 1.
    if (end != archive_tools::DecodeEnd::Done) return Fail("decode", message);
    return 0;
}

}  // namespace resarc
