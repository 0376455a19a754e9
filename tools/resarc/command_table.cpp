/*
 * Ties the name and summary of each sub-command to the function that runs it; a new one needs a
 * row here and a declaration in commands.h.
 */
#include "tools/resarc/commands.h"

namespace resarc {

namespace {
// One line per sub-command.
constexpr Command kCommands[] = {
    {"list", "list the members of an archive", RunList},
    {"extract", "write archive members out as files", RunExtract},
    {"pack", "build an archive from files", RunPack},
    {"chunks", "show the chunk tree of a member file", RunChunks},
    {"decode", "unpack raw packed data (standard input to standard output)", RunDecode},
    {"encode", "pack data with one method (standard input to standard output)", RunEncode},
    {"render", "draw a screen or a sprite sheet (as a contact sheet) to PNG", RunRender},
    {"gallery", "draw every screen and sheet of an archive on one contact sheet PNG", RunGallery},
};
}  // namespace

// The span views a static array, so it stays valid for the whole run.
std::span<const Command> Commands() {
    return kCommands;
}

}  // namespace resarc
