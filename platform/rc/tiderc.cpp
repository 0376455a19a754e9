// tiderc: the resource compiler of the build. It reads a resource script and writes a C++
// source that embeds every resource and registers the program's resource table at start.
//
//   tiderc [-I folder]... [-D NAME[=VALUE]]... -o out.cpp [--depfile out.d] script.rc
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "rc_script.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: tiderc [-I folder]... [-D NAME[=VALUE]]... -o out.cpp [--depfile out.d] "
                 "script.rc\n");
    // Exit status 2 means a wrong command line; a script that cannot be read or a file that cannot
    // be written gives 1.
    return 2;
}

bool WriteText(const std::string& path, const std::string& text) {
    // The text goes to a neighbouring file first and takes the final name by a rename, so a build
    // never sees a half-written file under that name. Being in the same folder keeps the rename
    // within one file system.
    std::string temp = path + ".tmp";
    {
        // The inner block ends the stream's life, so the file is flushed and closed before it is
        // renamed. Binary mode keeps the line ends as generated.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << text;
        if (!out) return false;
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    return !ec;
}

}  // namespace

int main(int argc, char** argv) {
    rc::Options options;
    std::string output, depfile, script;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument as the option's value and moves i past it, so the loop does not
        // read it again as an option. It fails when the option is the last argument.
        auto value = [&](std::string* out) {
            if (i + 1 >= argc) return false;
            *out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "-I") {
            if (!value(&v)) return Usage();
            options.includeDirs.push_back(v);
        } else if (a.rfind("-I", 0) == 0 && a.size() > 2) {
            // The joined form: "-Iinclude" adds the folder "include".
            options.includeDirs.push_back(a.substr(2));
        } else if (a == "-D" || (a.rfind("-D", 0) == 0 && a.size() > 2)) {
            if (a == "-D") {
                if (!value(&v)) return Usage();
            } else {
                v = a.substr(2);
            }
            // Only the first equals sign splits, so "A=B=C" defines A as "B=C". A name alone gets
            // the value 1, and "A=" gets an empty value.
            size_t eq = v.find('=');
            options.defines.push_back(eq == std::string::npos
                                          ? std::make_pair(v, std::string("1"))
                                          : std::make_pair(v.substr(0, eq), v.substr(eq + 1)));
        } else if (a == "-o" || a == "--output") {
            if (!value(&output)) return Usage();
        } else if (a == "--depfile") {
            if (!value(&depfile)) return Usage();
        } else if (!a.empty() && a[0] == '-') {
            // This test comes after all known options and before the script name, so a misspelt
            // option is reported and not taken for a script.
            return Usage();
        } else if (script.empty()) {
            script = a;
        } else {
            return Usage();
        }
    }
    if (script.empty() || output.empty()) return Usage();

    rc::Script parsed;
    std::string error;
    // Nothing is written until the whole script has been read, so a script with an error leaves
    // the output of an earlier run untouched.
    if (!rc::ReadScript(script, options, &parsed, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // Only the file name goes into the header line and the table's name, so these do not change
    // with the folder the build passes.
    std::string name = std::filesystem::path(script).filename().string();
    if (!WriteText(output, rc::GenerateSource(parsed, name))) {
        std::fprintf(stderr, "tiderc: cannot write %s\n", output.c_str());
        return 1;
    }
    // The dependency list names the output as its target, so make rebuilds that file when the
    // script, an include or a data file changes.
    if (!depfile.empty() && !WriteText(depfile, rc::GenerateDepfile(parsed, output))) {
        std::fprintf(stderr, "tiderc: cannot write %s\n", depfile.c_str());
        return 1;
    }
    return 0;
}
