// scriptasm: assembles the text form of frame scripts (.TTM) and scene scripts (.ADS) into archive
// members and disassembles members back to text.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/bytes.h"
#include "tools/script_tools/script_text.h"
#include "tools/tool_io/tool_io.h"

namespace {

constexpr const char* kUsage =
    "usage: scriptasm asm IN.txt OUT.TTM|OUT.ADS   assemble a script text into a member\n"
    "       scriptasm dis MEMBER [OUT.txt]          disassemble a member (to standard output)\n"
    "       scriptasm --help\n"
    "The text form is described in tools/scriptasm/README.md.\n";

// Script texts and members are small; anything larger is not one of them.
constexpr uint64_t kMaxInputBytes = uint64_t{64} << 20;

// The message from tool_io already starts with the path, so only the tool's name and the action
// are added here.
bool ReadInput(const std::string& path, std::vector<uint8_t>& data) {
    std::string error;
    if (tool_io::ReadWholeFile(path, &data, &error, kMaxInputBytes)) return true;
    std::fprintf(stderr, "scriptasm: cannot read %s\n", error.c_str());
    return false;
}

bool WriteOutput(const std::string& path, std::span<const uint8_t> data) {
    std::string error;
    if (tool_io::WriteWholeFile(path, data, &error)) return true;
    std::fprintf(stderr, "scriptasm: cannot write %s\n", error.c_str());
    return false;
}

// The result includes the dot and ignores case: out.ttm gives ".TTM", and a name without an
// extension gives an empty string.
std::string UpperExtension(const std::string& path) {
    return bytes::AsciiUpper(std::filesystem::path(path).extension().string());
}

// Nothing is written until the text has been assembled and the output name checked, so a failure
// in either leaves an existing output file as it was. Returns the exit status.
int Assemble(const std::string& in, const std::string& out) {
    std::vector<uint8_t> text;
    if (!ReadInput(in, text)) return 1;
    const std::string_view view(reinterpret_cast<const char*>(text.data()), text.size());
    std::vector<uint8_t> member;
    std::string error;
    if (!script_tools::Assemble(view, member, error)) {
        // "FILE:N: message", as compilers write it.
        if (error.rfind("line ", 0) == 0) error = error.substr(5);
        std::fprintf(stderr, "%s:%s\n", in.c_str(), error.c_str());
        return 1;
    }
    const script_tools::ScriptKind kind = script_tools::MemberKind(member);
    const std::string ext = UpperExtension(out);
    // Only a clear contradiction is refused, a scene script going to .TTM or a frame script to
    // .ADS. Any other extension is accepted for both kinds.
    if ((ext == ".TTM" && kind == script_tools::ScriptKind::Ads) ||
        (ext == ".ADS" && kind == script_tools::ScriptKind::Ttm)) {
        std::fprintf(stderr, "scriptasm: %s is a %s; its member name ends in %s\n", in.c_str(),
                     kind == script_tools::ScriptKind::Ttm ? "frame script" : "scene script",
                     kind == script_tools::ScriptKind::Ttm ? ".TTM" : ".ADS");
        return 1;
    }
    return WriteOutput(out, member) ? 0 : 1;
}

// A null `out` means standard output. The whole text is built before any of it is written, so a
// member that cannot be read gives no partial text.
int Disassemble(const std::string& in, const char* out) {
    std::vector<uint8_t> member;
    if (!ReadInput(in, member)) return 1;
    std::string text, error;
    if (!script_tools::Disassemble(member, text, error)) {
        std::fprintf(stderr, "scriptasm: %s: %s\n", in.c_str(), error.c_str());
        return 1;
    }
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()),
                                         text.size());
    if (!out) {
        // fwrite may only fill the buffer, so a full disk or closed pipe can show up first at the
        // flush. Without it the tool could return 0 for output that was lost.
        if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
            std::fflush(stdout) != 0) {
            std::fprintf(stderr, "scriptasm: cannot write the text to standard output: %s\n",
                         tool_io::SystemReason().c_str());
            return 1;
        }
        return 0;
    }
    return WriteOutput(out, bytes) ? 0 : 1;
}

// Exit status: 0 for success, 1 when the work failed, 2 for a wrong command line. Help that was
// asked for goes to standard output, while the usage after a mistake goes to standard error and
// stays out of redirected text.
int ScriptasmMain(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "asm") == 0) return Assemble(argv[2], argv[3]);
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "dis") == 0) {
        return Disassemble(argv[2], argc == 4 ? argv[3] : nullptr);
    }
    std::fputs(kUsage, stderr);
    return 2;
}

}  // namespace

// Exceptions, for example from running out of memory, end as a message and status 1 instead of an
// abort.
int main(int argc, char** argv) {
    return tool_io::RunGuarded("scriptasm", ScriptasmMain, argc, argv);
}
