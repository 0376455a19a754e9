// scriptasm: assembles the text form of frame scripts (.TTM) and scene scripts (.ADS) into archive
// members and disassembles members back to text.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/script_tools/script_text.h"

namespace {

constexpr const char* kUsage =
    "usage: scriptasm asm IN.txt OUT.TTM|OUT.ADS   assemble a script text into a member\n"
    "       scriptasm dis MEMBER [OUT.txt]          disassemble a member (to standard output)\n"
    "       scriptasm --help\n"
    "The text form is described in tools/scriptasm/README.md.\n";

bool ReadFile(const std::string& path, std::vector<uint8_t>& data) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool WriteFile(const std::string& path, const void* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

std::string UpperExtension(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    for (char& c : ext) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return ext;
}

int Assemble(const std::string& in, const std::string& out) {
    std::vector<uint8_t> text;
    if (!ReadFile(in, text)) {
        std::fprintf(stderr, "scriptasm: cannot read %s\n", in.c_str());
        return 1;
    }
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
    if ((ext == ".TTM" && kind == script_tools::ScriptKind::Ads) ||
        (ext == ".ADS" && kind == script_tools::ScriptKind::Ttm)) {
        std::fprintf(stderr, "scriptasm: %s is a %s; its member name ends in %s\n", in.c_str(),
                     kind == script_tools::ScriptKind::Ttm ? "frame script" : "scene script",
                     kind == script_tools::ScriptKind::Ttm ? ".TTM" : ".ADS");
        return 1;
    }
    if (!WriteFile(out, member.data(), member.size())) {
        std::fprintf(stderr, "scriptasm: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}

int Disassemble(const std::string& in, const char* out) {
    std::vector<uint8_t> member;
    if (!ReadFile(in, member)) {
        std::fprintf(stderr, "scriptasm: cannot read %s\n", in.c_str());
        return 1;
    }
    std::string text, error;
    if (!script_tools::Disassemble(member, text, error)) {
        std::fprintf(stderr, "scriptasm: %s: %s\n", in.c_str(), error.c_str());
        return 1;
    }
    if (!out) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    if (!WriteFile(out, text.data(), text.size())) {
        std::fprintf(stderr, "scriptasm: cannot write %s\n", out);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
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
