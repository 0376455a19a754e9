// The stage a scene plays on, for playscene and for the checks of the pack's scenes: the headless
// scene window with the engine's surfaces, and a scene-table entry set up on its island as the
// story sets up a day planned with that entry alone. Everything here is the engine's own code
// called in the story's order; what is added is only what a tool needs to repeat a run (a seed)
// and to put the island where a check wants it.
#pragma once

#include <winapi.h>

#include <cstdint>
#include <string>
#include <vector>

namespace playscene {

// Opens the headless device with a 640 x 480 window whose procedure is `proc`, the engine's
// surfaces on it, the main palette, the scene clock, the scene-script layer and the sounds, with
// `dir` (the archive's folder) as the current folder. Null with *error when it cannot.
HWND OpenSceneWindow(const std::string& dir, WNDPROC proc, std::string* error);
// Releases what the window and the scripts hold and stops the device.
void CloseSceneWindow(HWND window);

// The island's place as the island build chooses it: where the island body's top left corner
// stands (289, 279 at the default place).
struct IslandAt {
    int16_t x = 0, y = 0;
    bool operator==(const IslandAt&) const = default;
};

struct EntryStageOptions {
    int entry = 0;      // 1 to 79
    uint32_t seed = 0;  // words the random generator discards first, as the start-up does
    bool forceIsland = false;
    IslandAt island;  // with forceIsland
};

// The script file of an entry (its name in the scene-script file table), or null for an idle
// entry, an entry out of range, or a file number the table does not have.
const char* EntryScriptName(int entry);

// Sets the stage for an entry: the generator seeded, the default settings, the island sheets,
// the island plan reset and merged with the entry's flags, the island built for the entry's first
// slot (at the forced place when asked), the walking sheet with the islander placed where the
// entry starts, and the frame-script offset of the entry's flags. False with *error when the
// island's sheets do not load or the island cannot stand at the forced place for this entry.
bool SetEntryStage(const EntryStageOptions& options, std::string* error);
// Releases the island's and the walk's sheets.
void ClearEntryStage();

// Where the island stands now.
IslandAt IslandNow();
// The places at the corners of what the island build may choose for the entry, with every
// variant of the island its flags allow: the extremes of its placement. No duplicates; a fixed
// placement gives one place.
std::vector<IslandAt> IslandExtremes(int entry);

// One frame of an entry's scene as the story's step runs it: the scene clock, the island's
// animation, the scene scripts, the holiday decoration and the frame's screen updates.
void EntryFrame();

}  // namespace playscene
