// tideplay started on the pack, on the headless device: no error box, the title first, then
// island days with the islander walking and playing the pack's scenes, until the key ends the
// saver.
#include <gtest/gtest.h>
#include <win_crt.h>
#include <winapi.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/archive/resource_stream.h"
#include "engine/base/base_state.h"
#include "engine/base/settings.h"
#include "engine/base/trace.h"
#include "engine/frame/frame.h"
#include "engine/graphics/sprite_draw.h"
#include "engine/graphics/surfaces.h"
#include "engine/island/island.h"
#include "engine/island/story.h"
#include "engine/island/walk.h"
#include "engine/scripts/ads.h"
#include "engine/scripts/ttm.h"
#include "pack_fixture.h"
#include "platform/headless.h"
#include "support/temp_folder.h"

namespace hl = platform::headless;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> g_traced;

void ResetEngine() {
    ResetStoryState();
    ResetWalkState();
    ResetIslandState();
    ResetAdsState();
    ResetTtmState();
    ResetDrawState();
    SetFlipEnabled(true);
    ResetArchiveState();
    ResetFrameState();
    ResetBaseState();
}

// The current drive and folder in the engine's form.
std::string CurrentFolder() {
    char folder[260] = "";
    return _getcwd(folder, sizeof folder) ? folder : "";
}

size_t Colours(const std::vector<uint32_t>& pixels) {
    return std::set<uint32_t>(pixels.begin(), pixels.end()).size();
}

std::vector<uint32_t> ScreenNow() {
    return std::vector<uint32_t>(hl::ScreenPixels(),
                                 hl::ScreenPixels() + hl::ScreenWidth() * hl::ScreenHeight());
}

class PackRun : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"windows", "temp", "start"})
            fs::create_directories(folder_ / name);
        setenv("WINDIR", (folder_ / "windows").c_str(), 1);
        setenv("TEMP", (folder_ / "temp").c_str(), 1);
        previous_ = fs::current_path();
        hl::Start({.width = 640, .height = 480, .programName = "tideplay"});
        ResetEngine();
        // The saver is started elsewhere and finds the pack through SourceDir.
        fs::current_path(content_test::PackDir());
        const std::string packFolder = CurrentFolder();
        fs::current_path(folder_ / "start");
        WritePrivateProfileStringA(kSettingsSection, "SourceDir", packFolder.c_str(),
                                   kSettingsFile);
    }
    void TearDown() override {
        SetTraceSink(nullptr);
        hl::Stop();
        ResetEngine();
        fs::current_path(previous_);
        unsetenv("WINDIR");
        unsetenv("TEMP");
    }

    test_support::TempFolder folder_{"pack-run"};
    fs::path previous_;
};

TEST_F(PackRun, TideplayStartsWithoutAnErrorBoxAndPlaysIslandDays) {
    SKIP_UNLESS_PACK_COMPLETE();
    // Five minutes of the island: long enough for a day's first scenes, the longest of which
    // lasts nearly two, and the walks between them.
    constexpr uint64_t kRunMs = 300000;
    g_traced.clear();
    std::vector<uint32_t> title, island;
    bool islandUp = false, walkUp = false;
    // The program installs the trace from its environment as it starts; the test's sink goes in
    // once it runs.
    hl::After(1, [] { SetTraceSink([](const char* line) { g_traced.push_back(line); }); });
    hl::After(kRunMs / 2, [&] {
        island = ScreenNow();
        islandUp = Island.scenery != nullptr && Island.raft != nullptr;
        walkUp = Walk.sheet != nullptr;
        hl::CaptureScreen((folder_ / "island.png").c_str());
    });
    hl::After(kRunMs, [] { hl::KeyPress(VK_SPACE); });
    const hl::ProgramResult result = hl::RunWinMain(TidePlayMain, "/s", kRunMs + 10000);

    EXPECT_TRUE(hl::MessageBoxes().empty()) << hl::MessageBoxes().front().text;
    // The saver ends by returning from its entry or by ending the process; both are its end.
    EXPECT_TRUE(result.reason == hl::EndReason::Returned || result.reason == hl::EndReason::Exited)
        << static_cast<int>(result.reason);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_GE(result.endMs, kRunMs) << "the saver ended before the key";
    EXPECT_TRUE(islandUp);
    EXPECT_TRUE(walkUp);
    // Halfway through, the screen shows a picture, not a black or flat one.
    EXPECT_GT(Colours(island), 4u);

    int days = 0, legs = 0, scenes = 0;
    for (const std::string& line : g_traced) {
        if (line.find("New Scene") != std::string::npos) days++;
        if (line.rfind("walk: leg", 0) == 0) legs++;
        if (line.find(" starts script ") != std::string::npos &&
            line.find("(not loaded)") == std::string::npos)
            scenes++;
    }
    EXPECT_GE(days, 1) << "no island day was planned";
    EXPECT_GE(legs, 1) << "the islander never walked a leg";
    EXPECT_GE(scenes, 1) << "no scene of the pack was played";
}

}  // namespace
