// The start-up of the engine's subsystems on the first WM_USER, and their release when the
// window goes. This is the one place that knows every subsystem; each of them stays usable on
// its own, so the orders here are the whole contract between them.
#include <win_crt.h>

#include <cstring>

#include "engine/archive/resource_stream.h"
#include "engine/base/clock.h"
#include "engine/base/memory_blocks.h"
#include "engine/base/random.h"
#include "engine/base/settings.h"
#include "engine/base/sounds.h"
#include "engine/base/trace.h"
#include "engine/frame/frame.h"
#include "engine/graphics/palette.h"
#include "engine/graphics/screen.h"
#include "engine/graphics/sprite_draw.h"
#include "engine/graphics/surfaces.h"
#include "engine/island/island.h"
#include "engine/island/story.h"
#include "engine/island/walk.h"
#include "engine/scripts/ads.h"
#include "engine/scripts/ttm.h"

namespace {

// The drive and folder current before the start-up changed them ("C:\FOLDER"); empty until then.
char g_savedFolder[kSavedFolderSize] = "";
Palette* g_mainPalette = nullptr;
void (*g_startForTests)() = nullptr;

// Drive numbers count from 1 for "A"; a lower-case letter gives a number out of range, which
// leaves the current drive as it is.
int DriveNumber(char letter) {
    return letter - 'A' + 1;
}

void MakeCurrent(const char* folder) {
    if (!folder[0]) return;
    _chdrive(DriveNumber(folder[0]));
    _chdir(folder);
}

}  // namespace

void EngineStart() {
    if (g_startForTests) {
        g_startForTests();
        return;
    }
    const uint32_t freeBytes = BigFreeMemory();
    if (freeBytes < kMemoryToRun) {
        TraceOut("Insufficent memory (%lu).  Program aborted.\n",
                 static_cast<unsigned long>(freeBytes));
        PendingError =
            PendingErrorRecord{kStringNoMemory, static_cast<uint16_t>(MB_ICONEXCLAMATION)};
        DestroyWindow(Frame.mainWindow);
        return;
    }
    if (freeBytes < kMemoryToFlip) {
        SetFlipEnabled(false);
        TraceOut("Insufficent memory (%lu).  Bitmaps won't be flipped.\n",
                 static_cast<unsigned long>(freeBytes));
    }
    Frame.started = true;
    if (!EngineStartup()) {
        PendingError =
            PendingErrorRecord{kStringMissingData, static_cast<uint16_t>(MB_ICONEXCLAMATION)};
        DestroyWindow(Frame.mainWindow);
    }
}

int EngineStartup() {
    if (!_getcwd(g_savedFolder, sizeof g_savedFolder)) g_savedFolder[0] = '\0';
    // Every resource is read from the archive folder from here on.
    MakeCurrent(Settings.sourceDir);
    // A missing index is not an error here: the loads below fail and say so.
    ArchiveLoadIndex();

    Frame.sceneWidth = kSceneWidth;
    Frame.sceneHeight = kSceneHeight;
    if (!SurfacesOpen(0)) return 0;
    ShutdownHook = EngineShutdown;

    g_mainPalette = PaletteLoad("PAKKMAIN.PAL");
    PaletteApply(g_mainPalette);

    // The title stays on the screen while the rest loads.
    Draw.target = Surface::Composite;
    ScreenLoad("INTRO.SCR");
    Draw.source = Surface::Composite;
    Draw.target = Surface::Front;
    CopyRect(0, 0, kSceneWidth, kSceneHeight);

    TickStart(13);
    TickAdd(OnSceneTick, 4);
    SeedRandom();

    if (!IslandSetUp() || !WalkSetUp()) {
        EngineShutdown();
        return 0;
    }
    AdsInit();
    LoadSounds();
    FrameHook = StoryStep;
    return 1;
}

void EngineShutdown() {
    StopSounds();
    // The queue and its wipe exist only while the surfaces do.
    if (SurfacesAreOpen()) EndDayQueue();
    IslandRelease();
    WalkRelease();
    AdsUnloadAll();
    TtmSystemShutdown();
    if (g_mainPalette) {
        PaletteFree(g_mainPalette);
        g_mainPalette = nullptr;
    }
    TickStop();
    if (SurfacesAreOpen()) SurfacesClose();
    MakeCurrent(g_savedFolder);
    g_savedFolder[0] = '\0';
}

const char* EngineSavedFolder() {
    return g_savedFolder;
}

void SetEngineStartForTests(void (*start)()) {
    g_startForTests = start;
}
