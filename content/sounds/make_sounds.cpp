// Writes the island's sound effects, WAVESFX1.WAV .. WAVESFX25.WAV (no 11 or 13), into a folder:
// 8-bit mono wave files at 11025 samples a second, synthesised by island_sounds.cpp.
//   make_sounds OUTPUT_FOLDER
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "content/sounds/island_sounds.h"
#include "tools/tool_io/tool_io.h"

namespace {

int Run(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sounds OUTPUT_FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    for (const island_sounds::SoundEffect& effect : island_sounds::SoundEffects()) {
        const std::filesystem::path path =
            folder / ("WAVESFX" + std::to_string(effect.number) + ".WAV");
        std::string error;
        // Through a temporary file renamed into place, so the resource compiler never reads half
        // a sound after an interrupted build.
        if (!tool_io::WriteWholeFile(path, island_sounds::SoundFile(effect), &error)) {
            std::fprintf(stderr, "make_sounds: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return tool_io::RunGuarded("make_sounds", Run, argc, argv);
}
