// Writing the generated source of a resource script and its dependency list.
#include <cstdio>
#include <sstream>

#include "rc_script.h"

namespace rc {
namespace {

// A C string literal of any bytes; octal escapes keep every byte exact.
std::string Literal(const std::string& text) {
    // A quote or backslash gets a backslash before it, and other printable characters pass
    // through. The question mark is written in octal so that two in a row cannot start a trigraph.
    // The escapes have three digits because an octal escape ends after three: a newline followed
    // by the digit 1 becomes \0121 and still reads as two characters.
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F && c != '?') {
            out += static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", c);
            out += buf;
        }
    }
    return out + "\"";
}

// An empty text marks a numeric key: id 10 gives {10, nullptr}, while WAVE gives {0, "WAVE"}. The
// lookup at run time tells the two kinds apart by the null pointer, not by the id.
std::string KeyCode(const Key& k) {
    if (k.text.empty()) return "{" + std::to_string(k.id) + ", nullptr}";
    return "{0, " + Literal(k.text) + "}";
}

std::string EscapeMake(const std::string& path) {
    std::string out;
    for (char c : path) {
        if (c == ' ' || c == '#' || c == ':') out += '\\';
        if (c == '$') out += '$';
        out += c;
    }
    return out;
}

}  // namespace

std::string GenerateSource(const Script& script, const std::string& scriptName) {
    std::ostringstream s;
    s << "// Made by tiderc from " << scriptName << "; edit the script, not this file.\n";
    s << "#include \"platform/resources.h\"\n\n";
    s << "namespace {\n\n";
    // The position i in the full entry list names the data in all three loops below. Each of the
    // first two loops skips the other's kind, so the numbers have gaps, but the table can still
    // name an entry's data from i alone.
    for (size_t i = 0; i < script.entries.size(); ++i) {
        const Entry& e = script.entries[i];
        if (e.inlineData) {
            s << "const unsigned char kData" << i << "[] = {";
            for (size_t j = 0; j < e.bytes.size(); ++j) {
                if (j % 16 == 0) s << "\n    ";
                s << static_cast<int>(e.bytes[j]) << ",";
            }
            // The closing 0 keeps the array from being empty when the entry has no bytes, which
            // C++ would not accept. It is not counted in the size given in the table.
            s << " 0};\n";
        }
    }
    s << "\n}  // namespace\n\n";
    // Files are embedded by the assembler, which copies their bytes at build time.
    for (size_t i = 0; i < script.entries.size(); ++i) {
        const Entry& e = script.entries[i];
        if (e.inlineData) continue;
        // The incbin directive takes the path, the start offset and the byte count, so a part of a
        // file can be embedded. The label is not made global, which lets several generated sources
        // use the same numbers. The declaration after it needs extern "C" to keep the name
        // unmangled, and stands outside the unnamed namespace, which would give it internal
        // linkage.
        s << "__asm__(\".section .rodata\\n\"\n"
          << "        \".balign 16\\n\"\n"
          << "        \"tiderc_data_" << i << ":\\n\"\n"
          << "        \".incbin \\\"" << e.path << "\\\", " << e.offset << ", " << e.size
          << "\\n\"\n"
          << "        \".byte 0\\n\"\n"
          << "        \".previous\\n\");\n"
          << "extern \"C\" const unsigned char tiderc_data_" << i << "[];\n";
    }
    s << "\nnamespace {\n\n";
    // An array without elements is not valid C++, so an empty list writes no array and the table
    // below gets "nullptr, 0" in its place.
    if (!script.entries.empty()) {
        s << "const platform::ResourceEntry kEntries[] = {\n";
        for (size_t i = 0; i < script.entries.size(); ++i) {
            const Entry& e = script.entries[i];
            // The size comes from the entry for both kinds of data, so inline data needs size to
            // equal bytes.size() before this call.
            s << "    {" << KeyCode(e.type) << ", " << KeyCode(e.name) << ", "
              << (e.inlineData ? "kData" : "tiderc_data_") << i << ", " << e.size << "u},  // "
              << e.where << "\n";
        }
        s << "};\n";
    }
    if (!script.strings.empty()) {
        s << "const platform::ResourceString kStrings[] = {\n";
        // The length is the byte count of the text before escaping, without the terminator, so a
        // text with a zero byte inside keeps its full length.
        for (const String& str : script.strings)
            s << "    {" << str.id << ", " << Literal(str.text) << ", " << str.text.size()
              << "u},\n";
        s << "};\n";
    }
    s << "const platform::ResourceTable kTable = {" << Literal(scriptName) << ", "
      << (script.entries.empty() ? "nullptr, 0" : "kEntries, sizeof kEntries / sizeof kEntries[0]")
      << ", "
      << (script.strings.empty() ? "nullptr, 0" : "kStrings, sizeof kStrings / sizeof kStrings[0]")
      << "};\n";
    // This comes last in the output because it takes the address of kTable, which must be declared
    // before it.
    s << "const platform::ResourceTableRegistration kRegistration(&kTable);\n\n";
    s << "}  // namespace\n";
    return s.str();
}

std::string GenerateDepfile(const Script& script, const std::string& output) {
    // Each dependency goes on its own continued line after the target, and the last one has no
    // trailing backslash, so the rule ends there.
    std::string s = EscapeMake(output) + ":";
    for (const std::string& d : script.dependencies) s += " \\\n  " + EscapeMake(d);
    return s + "\n";
}

}  // namespace rc
