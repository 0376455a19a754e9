// The engine's start-up and shutdown on the headless device: the memory thresholds, the error
// boxes of a start that cannot go on, the subsystems set up over a small archive made by our own
// packer, and their release with the saved folder made current again.
#include <gtest/gtest.h>
#include <win_crt.h>
#include <winapi.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/archive/resource_stream.h"
#include "engine/base/base_state.h"
#include "engine/base/clock.h"
#include "engine/base/settings.h"
#include "engine/base/trace.h"
#include "engine/frame/frame.h"
#include "engine/graphics/palette.h"
#include "engine/graphics/sprite_draw.h"
#include "engine/graphics/surfaces.h"
#include "engine/island/island.h"
#include "engine/island/story.h"
#include "engine/island/walk.h"
#include "engine/scripts/ads.h"
#include "engine/scripts/ttm.h"
#include "platform/headless.h"
#include "platform/kernel/host_memory.h"
#include "support/island_archive.h"
#include "support/temp_folder.h"
#include "tools/archive_tools/archive_writer.h"
#include "tools/archive_tools/chunk_builder.h"

namespace hl = platform::headless;
namespace fs = std::filesystem;

namespace engine_start_test {
namespace {

using archive_tools::ArchiveMember;

// A sheet of `count` plain 8 x 4 sprites of one colour.
ArchiveMember SheetOf(const std::string& name, int count) {
    // Every sprite in a sheet is the same picture, so sheets built here differ only in name and in
    // number of sprites.
    return test_support::SheetMember(name, std::vector<archive_tools::IndexedPicture>(
                                               count, test_support::SolidPicture(8, 4, 7)));
}

// The title colour: every entry of the main palette is magenta, and the title picture a 64 x 8
// band of colour value 5 at the top left of the scene.
constexpr COLORREF kTitleColor = RGB(255, 0, 255);

// Fills the red and blue bytes of the first 16 of 256 triples with 63, the highest value of a
// 6-bit VGA colour channel, and leaves the rest 0. Entry 5, which the title picture uses, sets
// bytes 15 and 17 and leaves green at 16 empty, which gives kTitleColor on the screen.
ArchiveMember MainPalette() {
    std::vector<uint8_t> vga(768, 0);
    for (int entry = 0; entry < 16; ++entry) vga[entry * 3] = vga[entry * 3 + 2] = 63;
    return ArchiveMember{"PAKKMAIN.PAL", archive_tools::BuildChunks({archive_tools::Container(
                                             "PAL:", {archive_tools::Leaf("VGA:", vga)})})};
}

// The size matters to the title test: 64 wide and 8 high puts the pixel (10, 4) inside the picture
// and (100, 4) outside it.
ArchiveMember TitleScreen() {
    return test_support::ScreenMember("INTRO.SCR", archive_tools::IndexedPicture(64, 8, 5));
}

// Without the walking sheet the archive is otherwise the same, so a start gets past the other
// loads and fails at that one member.
std::vector<ArchiveMember> Members(bool withWalkingSheet) {
    std::vector<ArchiveMember> members = {SheetOf("BACKGRND.BMP", 15), SheetOf("MRAFT.BMP", 5),
                                          MainPalette(), TitleScreen()};
    if (withWalkingSheet) members.push_back(SheetOf("PAKKWALK.BMP", 33));
    return members;
}

// The current drive and folder in the engine's form ("C:\FOLDER").
std::string CurrentFolder() {
    // _getcwd gives null when the path does not fit, and this then returns an empty string, which
    // equals neither of the fixture's folders.
    char folder[260] = "";
    return _getcwd(folder, sizeof folder) ? folder : "";
}

// The tests compare these with the whole text of the box, so the space at the end of the memory
// text counts too.
constexpr const char* kMissingDataText =
    "Tidelark can not continue because it can not locate the necessary data files!";
constexpr const char* kNoMemoryText = "Tidelark can not continue because of insufficient memory. ";

// Global because the trace sink is a lambda without captures. Neither SetUp nor ResetAll empties
// it, so a test that counts lines clears it before each case.
std::vector<std::string> g_traced;

// The memory lines of the trace, which the start writes with the amount it found.
std::vector<std::string> MemoryLines() {
    // Searching backwards from position 0 can match only at the start of the line, so this is a
    // prefix test. The spelling has to be that of the traced text.
    std::vector<std::string> lines;
    for (const std::string& line : g_traced)
        if (line.rfind("Insufficent memory", 0) == 0) lines.push_back(line);
    return lines;
}

// Each test gets its own folder tree and a fresh headless device. The start folder and the data
// folder are kept apart, so the current folder tells whether the engine has moved to its archive
// or has come back.
class EngineStartUp : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"windows", "temp", "start", "data"})
            fs::create_directories(dir_ / name);
        // Both variables point into the test's own tree, so the settings written below land in the
        // folder that IniText reads.
        setenv("WINDIR", (dir_ / "windows").c_str(), 1);
        setenv("TEMP", (dir_ / "temp").c_str(), 1);
        // Taken before the first change of folder, since TearDown has to return to it.
        previous_ = fs::current_path();
        hl::Start({.width = 640, .height = 480, .programName = "tideplay"});
        ResetAll();
        fs::current_path(dir_ / "data");
        // The folder is entered just to read its name back through CurrentFolder. The later
        // comparisons use that same function, so both sides have the drive-letter form and not the
        // host's path.
        dataFolder_ = CurrentFolder();
        fs::current_path(dir_ / "start");
        startFolder_ = CurrentFolder();
        // The archive is looked for in SourceDir, not where the saver was started.
        WritePrivateProfileStringA(kSettingsSection, "SourceDir", dataFolder_.c_str(),
                                   kSettingsFile);
    }
    // Undoes what outlives a fixture object: the trace sink, the memory override, the engine's
    // globals, the current folder and the environment. The current folder moves away here because
    // folder_ is destroyed after TearDown.
    void TearDown() override {
        SetTraceSink(nullptr);
        platform::SetFreeMemoryOverride(0);
        hl::Stop();
        ResetAll();
        fs::current_path(previous_);
        unsetenv("WINDIR");
        unsetenv("TEMP");
    }

    // Puts the engine's global state back to that of a fresh process. Tests that loop over cases
    // call it again after each hl::Start, as a new device alone does not clear what the previous
    // case left in the engine.
    static void ResetAll() {
        ResetStoryState();
        ResetWalkState();
        ResetIslandState();
        ResetAdsState();
        ResetTtmState();
        ResetDrawState();
        // A start with little memory turns flipping off, and the setting would otherwise carry
        // over into the next case.
        SetFlipEnabled(true);
        ResetArchiveState();
        ResetFrameState();
        ResetBaseState();
    }

    // The archive goes into the data folder, which SourceDir names. A failed ASSERT in a helper
    // leaves only the helper, so the calling test would go on without its data.
    void WriteData(bool withWalkingSheet) {
        std::string error;
        ASSERT_TRUE(archive_tools::WriteArchive((dir_ / "data").string(), Members(withWalkingSheet),
                                                &error))
            << error;
    }

    // Tries both spellings of the name because a host file system may tell upper from lower case.
    // With neither file there the result is empty, and a search in it simply finds nothing.
    std::string IniText() {
        std::ifstream in(dir_ / "windows" / "TIDEPLAY.INI");
        if (!in) in.open(dir_ / "windows" / "tideplay.ini");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // The saver window made by hand, so that the test sees the state between the start and the
    // destruction without a message loop.
    HWND OpenWindow() {
        // Returns null when the class cannot be registered. The tests follow up with WM_USER, sent
        // and not posted, so the start has run to its end, or has failed, by the time SendMessageA
        // returns.
        HINSTANCE self = GetModuleHandleA(nullptr);
        Frame.instance = self;
        if (!RegisterSaverClass(self)) return nullptr;
        return CreateSaverWindow(self);
    }

    // Must stay above dir_: members are initialised in the order they are declared, and dir_
    // refers to the path inside this one.
    test_support::TempFolder folder_{"engine-start"};
    const fs::path& dir_ = folder_.path();
    fs::path previous_;
    std::string dataFolder_, startFolder_;
};

// SourceDir names a folder that exists but holds no archive. The program still returns normally
// with code 0 after exactly one box, and the settings are written although the start failed.
TEST_F(EngineStartUp, WithoutTheDataFilesTheStartShowsBox1001AndWritesTheSettings) {
    hl::ProgramResult r = hl::RunWinMain(TidePlayMain, "/s", 2000);
    EXPECT_EQ(r.reason, hl::EndReason::Returned);
    EXPECT_EQ(r.exitCode, 0);
    ASSERT_EQ(hl::MessageBoxes().size(), 1u);
    EXPECT_EQ(hl::MessageBoxes()[0].text, kMissingDataText);
    EXPECT_EQ(hl::MessageBoxes()[0].type, static_cast<UINT>(MB_ICONEXCLAMATION | MB_TASKMODAL));
    EXPECT_NE(IniText().find("StartTime=900"), std::string::npos) << IniText();
    // Everything made before the failure is gone again, and the start folder is current.
    EXPECT_FALSE(SurfacesAreOpen());
    EXPECT_EQ(Island.scenery, nullptr);
    EXPECT_EQ(CurrentFolder(), startFolder_);
    // The saved folder is cleared once it has been made current again, so a later shutdown has
    // nothing to go back to.
    EXPECT_EQ(EngineSavedFolder(), std::string());
}

TEST_F(EngineStartUp, TooLittleMemoryShowsBox1002BeforeAnythingStarts) {
    struct Case {
        uint32_t freeBytes;
        const char* text;
        // What Frame.started holds after the run. It tells a refusal by the memory check (false)
        // from a start that passed the check and then failed on its data (true).
        bool started;
        const char* traced;
    };
    // The traced amounts show the threshold as 2500000 and inclusive: 2499999 is refused, while
    // 2500000 goes on, with a warning that bitmaps will not be flipped.
    const Case cases[] = {
        {kMemoryToRun - 1, kNoMemoryText, false, "Insufficent memory (2499999).  Program aborted."},
        // Enough to try: the data are what is missing.
        {kMemoryToRun, kMissingDataText, true,
         "Insufficent memory (2500000).  Bitmaps won't be flipped."},
        {100000, kNoMemoryText, false, "Insufficent memory (100000).  Program aborted."},
    };
    for (const Case& c : cases) {
        // A new device for each case, so that the count of message boxes below covers this case
        // alone.
        hl::Start({.width = 640, .height = 480, .programName = "tideplay"});
        ResetFrameState();
        ResetArchiveState();
        platform::SetFreeMemoryOverride(c.freeBytes);
        hl::ProgramResult r = hl::RunWinMain(TidePlayMain, "/s", 2000);
        EXPECT_EQ(r.reason, hl::EndReason::Returned) << c.freeBytes;
        EXPECT_EQ(r.exitCode, 0) << c.freeBytes;
        ASSERT_EQ(hl::MessageBoxes().size(), 1u) << c.freeBytes;
        EXPECT_EQ(hl::MessageBoxes()[0].text, c.text) << c.freeBytes;
        EXPECT_EQ(Frame.started, c.started) << c.freeBytes;
        EXPECT_NE(IniText().find("StartTime=900"), std::string::npos) << c.freeBytes;
        EXPECT_EQ(CurrentFolder(), startFolder_) << c.freeBytes;
    }

    // The trace says what was found (the program run above sets the trace from its environment).
    for (const Case& c : cases) {
        hl::Start({.width = 640, .height = 480, .programName = "tideplay"});
        ResetAll();
        g_traced.clear();
        SetTraceSink([](const char* line) { g_traced.push_back(line); });
        platform::SetFreeMemoryOverride(c.freeBytes);
        HWND hwnd = OpenWindow();
        ASSERT_NE(hwnd, nullptr);
        SendMessageA(hwnd, WM_USER, 0, 0);
        // All three cases end in an error, so the window is already gone when the message returns
        // and the test has none to destroy.
        EXPECT_FALSE(IsWindow(hwnd)) << c.freeBytes;
        // Comparing the whole list also proves that the amount is reported once, and not again by
        // a later step of the start.
        EXPECT_EQ(MemoryLines(), std::vector<std::string>{c.traced}) << c.freeBytes;
    }
}

// One mirrored sprite is enough for true, and an empty sheet gives false. A false result therefore
// covers every sprite of the sheet, while a true one says no more than that at least one has a
// copy.
bool AnyMirrored(const SpriteSheet* sheet) {
    for (int n = 0; n < SheetCount(sheet); ++n)
        if (SheetSprite(sheet, n)->mirroredImage) return true;
    return false;
}

TEST_F(EngineStartUp, BetweenTheThresholdsTheWalkingSheetHasNoMirroredCopies) {
    WriteData(true);
    struct Case {
        uint32_t freeBytes;
        bool mirrored;
    };
    // The lowest amount that runs and one between the thresholds both go without copies.
    // kMemoryToFlip itself already has them, so that bound is inclusive too.
    const Case cases[] = {{kMemoryToRun, false}, {3000000, false}, {kMemoryToFlip, true}};
    for (const Case& c : cases) {
        hl::Start({.width = 640, .height = 480, .programName = "tideplay"});
        ResetAll();
        g_traced.clear();
        SetTraceSink([](const char* line) { g_traced.push_back(line); });
        platform::SetFreeMemoryOverride(c.freeBytes);
        HWND hwnd = OpenWindow();
        ASSERT_NE(hwnd, nullptr);
        SendMessageA(hwnd, WM_USER, 0, 0);
        EXPECT_EQ(PendingError.stringId, 0) << c.freeBytes;
        ASSERT_NE(Walk.sheet, nullptr) << c.freeBytes;
        EXPECT_EQ(AnyMirrored(Walk.sheet), c.mirrored) << c.freeBytes;
        // The warning and the copies exclude each other: a case without copies traces one memory
        // line, a case with them traces none.
        EXPECT_EQ(MemoryLines().size(), c.mirrored ? 0u : 1u) << c.freeBytes;
        // A completed start leaves both hooks set: the story is stepped through one, and the
        // destruction of the window reaches EngineShutdown through the other.
        EXPECT_EQ(FrameHook, &StoryStep);
        EXPECT_EQ(ShutdownHook, &EngineShutdown);
        // The archive folder is current while the saver runs.
        EXPECT_EQ(CurrentFolder(), dataFolder_);
        // Destroying the window runs the shutdown hook, which is what makes the start folder
        // current again for the check below and for the next case.
        DestroyWindow(hwnd);
        EXPECT_EQ(CurrentFolder(), startFolder_);
    }
}

TEST_F(EngineStartUp, ShutdownReleasesEverythingAndASecondOneIsHarmless) {
    WriteData(true);
    HWND hwnd = OpenWindow();
    ASSERT_NE(hwnd, nullptr);
    SendMessageA(hwnd, WM_USER, 0, 0);
    ASSERT_TRUE(SurfacesAreOpen());
    ASSERT_NE(Island.scenery, nullptr);
    ASSERT_NE(TtmWalkingSheet(), nullptr);
    // TickStart serves as the probe here: 0 means that a clock is already running, anything else
    // that this call has started one. A probe that succeeds therefore needs a TickStop after it.
    ASSERT_EQ(TickStart(13), 0) << "the clock runs";

    // The first pass releases what the start made. The second finds everything already null and
    // must leave the same state, without moving the current folder again.
    for (int time = 0; time < 2; ++time) {
        EngineShutdown();
        EXPECT_FALSE(SurfacesAreOpen()) << time;
        EXPECT_EQ(Island.scenery, nullptr) << time;
        EXPECT_EQ(Island.raft, nullptr) << time;
        EXPECT_EQ(Walk.sheet, nullptr) << time;
        EXPECT_EQ(TtmWalkingSheet(), nullptr) << time;
        EXPECT_EQ(AdsCurrentSlot(), 0) << time;
        EXPECT_EQ(CurrentFolder(), startFolder_) << time;
    }
    // The clock was stopped: it starts again.
    EXPECT_NE(TickStart(13), 0);
    TickStop();
    DestroyWindow(hwnd);  // the shutdown hook runs a third time
    EXPECT_EQ(CurrentFolder(), startFolder_);
}

TEST_F(EngineStartUp, AStartThatFailsAtTheWalkingSheetReleasesWhatItMade) {
    WriteData(false);
    HWND hwnd = OpenWindow();
    ASSERT_NE(hwnd, nullptr);
    SendMessageA(hwnd, WM_USER, 0, 0);
    EXPECT_EQ(PendingError.stringId, kStringMissingData);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(SurfacesAreOpen());
    EXPECT_EQ(Island.scenery, nullptr);
    // The palette belongs to what has to be undone: it must not stay applied once the sheet it
    // came from is released with the rest.
    EXPECT_EQ(AppliedPalette(), nullptr);
    EXPECT_NE(TickStart(13), 0);
    TickStop();
    EXPECT_EQ(CurrentFolder(), startFolder_);
    // A start that failed must leave no frame hook, or the story would be stepped without its
    // sheets and surfaces.
    EXPECT_EQ(FrameHook, nullptr);
}

TEST_F(EngineStartUp, OnlyAnUpperCaseDriveLetterInSourceDirChangesTheDrive) {
    WriteData(true);
    struct Case {
        char letter;
        bool starts;
    };
    // With 'C' the engine changes to the drive of the archive. With 'c' it stays on D, where the
    // current folder has no archive, and the start ends with the missing-data error.
    const Case cases[] = {{'C', true}, {'c', false}};
    for (const Case& c : cases) {
        hl::Start({.width = 640, .height = 480, .programName = "tideplay"});
        ResetAll();
        // The saver starts on drive D; its folder there has no data.
        std::string startOnD = startFolder_;
        startOnD[0] = 'D';
        // Drives are numbered from A = 1, so 4 is D here and 3 is C below. _chdir does not change
        // the current drive, which is why _chdrive comes first.
        ASSERT_EQ(_chdrive(4), 0);
        ASSERT_EQ(_chdir(startOnD.c_str()), 0);
        std::string source = dataFolder_;
        source[0] = c.letter;
        WritePrivateProfileStringA(kSettingsSection, "SourceDir", source.c_str(), kSettingsFile);
        HWND hwnd = OpenWindow();
        ASSERT_NE(hwnd, nullptr);
        SendMessageA(hwnd, WM_USER, 0, 0);
        EXPECT_EQ(PendingError.stringId, c.starts ? 0 : kStringMissingData) << c.letter;
        if (c.starts) {
            EXPECT_EQ(_getdrive(), 3) << c.letter;
            DestroyWindow(hwnd);
        }
        // Holds for both cases: the test destroyed the window after a good start, and a failed
        // start destroyed it itself.
        EXPECT_FALSE(IsWindow(hwnd));
        EXPECT_EQ(CurrentFolder(), startOnD) << c.letter;
        // The current drive belongs to the process, so it goes back to C before the next case and
        // before TearDown.
        ASSERT_EQ(_chdrive(3), 0);
        ASSERT_EQ(_chdir(startFolder_.c_str()), 0);
    }
}

// What the screen showed when the whole scene was first put on it.
struct TitleShown {
    int presents = 0;
    bool islandLoaded = false;
    bool walkerLoaded = false;
};
// Global because the present observer is a lambda without captures. The test resets it before it
// installs the observer.
TitleShown g_title;

TEST_F(EngineStartUp, TheTitleIsOnTheScreenBeforeTheIslandAndTheWalkerLoad) {
    WriteData(true);
    g_title = TitleShown{};
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, kSceneWidth, kSceneHeight);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    // Gives the bitmap known contents, so that colour found in it later was put there by the
    // engine.
    PatBlt(dc, 0, 0, kSceneWidth, kSceneHeight, BLACKNESS);
    SurfacesSetPresentDC(dc);
    SurfacesSetPresentObserver([](int x, int y, int w, int h) {
        // Presents of a part of the scene leave before the counter is touched. The first full one
        // sees the old count 0 and goes on to record what is loaded; later ones are counted but
        // cannot overwrite that record.
        if (x != 0 || y != 0 || w != kSceneWidth || h != kSceneHeight || g_title.presents++) return;
        g_title.islandLoaded = Island.scenery != nullptr;
        g_title.walkerLoaded = Walk.sheet != nullptr;
    });
    HWND hwnd = OpenWindow();
    ASSERT_NE(hwnd, nullptr);
    SendMessageA(hwnd, WM_USER, 0, 0);
    ASSERT_EQ(PendingError.stringId, 0);
    // Needed for the two checks below: both flags start as false and would pass even if nothing
    // had ever been presented.
    EXPECT_GE(g_title.presents, 1);
    EXPECT_FALSE(g_title.islandLoaded);
    EXPECT_FALSE(g_title.walkerLoaded);
    // The mask keeps the three colour bytes. A failed GetPixel gives 0xFFFFFFFF, which becomes
    // white and so equals neither magenta here nor black below.
    EXPECT_EQ(GetPixel(dc, 10, 4) & 0xFFFFFF, kTitleColor);
    EXPECT_EQ(GetPixel(dc, 100, 4) & 0xFFFFFF, 0u) << "outside the title picture";
    // The observer and the DC are taken away while both still exist, so the shutdown during
    // DestroyWindow cannot draw into them and no later test inherits them.
    SurfacesSetPresentObserver(nullptr);
    SurfacesSetPresentDC(nullptr);
    DestroyWindow(hwnd);
    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back in
    // first.
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
}

}  // namespace
}  // namespace engine_start_test
