/*
 * Holds the argument checks, error reports and whole-stream reading and writing that the
 * sub-commands share.
 */
#include <cstdio>
#include <cstring>

#include "tools/resarc/commands.h"

namespace resarc {

// Starts at 1 because argv[0] is the sub-command's name.
bool WantsHelp(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return true;
    }
    return false;
}

int UsageError(const char* command, const std::string& message, const char* usage) {
    std::fprintf(stderr, "resarc %s: %s\n%s", command, message.c_str(), usage);
    return 2;
}

int Fail(const char* command, const std::string& message) {
    std::fprintf(stderr, "resarc %s: %s\n", command, message.c_str());
    return 1;
}

bool ReadAll(std::FILE* file, std::vector<uint8_t>* data) {
    data->clear();
    uint8_t buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        data->insert(data->end(), buffer, buffer + got);
    }
    // fread returns 0 both at the end and on an error; only ferror tells them apart. After a
    // failure data keeps what was read.
    return !std::ferror(file);
}

bool WriteAll(std::FILE* file, std::span<const uint8_t> data) {
    if (!data.empty() && std::fwrite(data.data(), 1, data.size(), file) != data.size())
        return false;
    // A full disk may show only when buffered bytes are flushed.
    return std::fflush(file) == 0;
}

bool ParseMethod(const char* text, int* method) {
    // Compares whole strings, so "01" or "2x" is refused.
    if (std::strcmp(text, "0") == 0 || std::strcmp(text, "1") == 0 || std::strcmp(text, "2") == 0) {
        *method = text[0] - '0';
        return true;
    }
    return false;
}

}  // namespace resarc
