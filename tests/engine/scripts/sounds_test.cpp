// Sound effects from the program's "WAVE" resources, played on the headless device.
#include "engine/base/sounds.h"

#include <gtest/gtest.h>
#include <winapi.h>

#include <cstring>

#include "engine/base/settings.h"
#include "platform/headless.h"
#include "scripts_fixture.h"

namespace scripts_test {
namespace {

// SND_MEMORY passes the wave image itself instead of a name, and SND_ASYNC returns while it is
// still playing.
constexpr UINT kFlags = SND_ASYNC | SND_NODEFAULT | SND_MEMORY;

class SoundsTest : public ::testing::Test {
  protected:
    void SetUp() override { platform::headless::Start(); }
    void TearDown() override {
        // Done before the device stops, so that a table loaded by one test is not left for the
        // next.
        LoadSoundsSwitched(false);
        platform::headless::Stop();
    }
    static const std::vector<platform::headless::SoundPlay>& Played() {
        return platform::headless::Sounds();
    }
};

TEST_F(SoundsTest, OnlyExistingNumbersPlayAndANewSoundCutsOffTheLast) {
    LoadSoundsSwitched(true);
    for (int n : {1, 2, 17, 25}) EXPECT_NE(SoundData(n), nullptr) << n;
    for (int n : {0, 3, 11, 13, 26}) EXPECT_EQ(SoundData(n), nullptr) << n;
    // Numbers 3, 11 and 13 are gaps between existing sounds; -1, 0 and 26 try the ends of the
    // range.
    for (int16_t n : {11, 13, 0, 26, -1, 3}) PlaySoundEffect(n);
    EXPECT_TRUE(Played().empty());

    PlaySoundEffect(1);
    PlaySoundEffect(17);
    ASSERT_EQ(Played().size(), 2u);
    EXPECT_EQ(Played()[0].flags, kFlags);
    // 11116 bytes are a 44-byte header and 11072 one-byte samples; 1004 ms fits a rate of about
    // 11025 samples a second.
    EXPECT_EQ(Played()[0].bytes, 11116u);  // a whole wave file of 11072 samples
    EXPECT_EQ(Played()[0].durationMs, 1004u);
    EXPECT_TRUE(Played()[0].cutOff);
    // 44 + 4253 + 1 = 4298: wave chunks are padded to an even length.
    EXPECT_EQ(Played()[1].bytes, 4298u);  // 4253 samples and a padding byte
    EXPECT_EQ(std::memcmp(Played()[1].data.data(), SoundData(17), Played()[1].bytes), 0);
    StopSounds();  // stops nothing: the last sound runs to its end
    EXPECT_FALSE(Played()[1].cutOff);
}

TEST_F(SoundsTest, WithSoundsOffNothingEverPlays) {
    Settings.sounds = 0;
    LoadSounds();
    // Runs from 0 to 26, so existing numbers and gaps alike must stay silent.
    for (int16_t n = 0; n <= 26; ++n) PlaySoundEffect(n);
    EXPECT_TRUE(Played().empty());
    EXPECT_EQ(SoundData(1), nullptr);
    Settings.sounds = 1;
    PlaySoundEffect(1);  // the table stays empty until the next start-up
    EXPECT_TRUE(Played().empty());
    // The setting takes effect on loading, so only this second load lets sound 1 play.
    LoadSounds();
    PlaySoundEffect(1);
    EXPECT_EQ(Played().size(), 1u);
}

TEST_F(SoundsTest, TheFrameScriptSoundInstructionPlaysTheEffectOnce) {
    LoadSoundsSwitched(true);
    ASSERT_TRUE(SurfacesOpen(2));
    {
        LooseFolder folder({ScriptMember("S.TTM",
                                         "ttm\npages\ncode\npage 0\n    SEQUENCE 1\n"
                                         "    SOUND 2\n    SOUND_1301 25\n")});
        // Starts from empty lists, so that the head of the sequence list below is the one sequence
        // of this script.
        TtmSetLists(nullptr, nullptr);
        ASSERT_EQ(TtmLoad("S.TTM"), 1);
        TtmCurrentScript()->id = 1;
        TtmScanTags(1);
        TtmSequence* seq = TtmSequenceList();
        for (int run = 0; run < 3; ++run) {
            TtmSelect(1);
            TtmBeginSequence(seq);
            ASSERT_EQ(TtmRunPage(0), 1);
            // Marks the sequence as already run. Three runs of two sound instructions would
            // otherwise give six plays; the test expects two, both from the first run.
            seq->replay = 1;
        }
        TtmUnloadAll();
    }
    SurfacesClose();
    ASSERT_EQ(Played().size(), 2u);
    // The sizes tell the effects apart: 1532 bytes for sound 2, then 10306 for sound 25, in script
    // order.
    EXPECT_EQ(Played()[0].bytes, 1532u);
    EXPECT_EQ(Played()[1].bytes, 10306u);
}

}  // namespace
}  // namespace scripts_test
