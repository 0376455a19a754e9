// A mechanical check of the built pack: every resource the engine loads by name is there and
// loads with the engine's own loaders, every sprite the island's, the raft's, the holiday's and
// the walk's tables name exists, every sprite is a whole number of 8-pixel groups wide, and the
// daytime seas look like day.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "content/common/pack_palette.h"
#include "content/screens/pack_screens.h"
#include "engine/archive/chunk_reader.h"
#include "engine/archive/packed_reader.h"
#include "engine/archive/resource_stream.h"
#include "engine/base/bytes.h"
#include "engine/graphics/graphics.h"
#include "engine/island/island.h"
#include "engine/island/walk_tables.h"
#include "pack_fixture.h"
#include "tools/archive_tools/archive_writer.h"

namespace fs = std::filesystem;

namespace {

// The method number expected in front of the packed pixels of each screen and table sheet checked
// below; PackedMethod reads it from the member itself.
constexpr int kPackedLzw = 2;

// The pack's folder made current with the archive layer and the drawing layer fresh, so that the
// engine's loaders read the pack as tideplay would.
class PackContents : public ::testing::Test {
  protected:
    // A fatal failure in here makes gtest skip the test body, but TearDown still runs.
    void SetUp() override {
        // Saved before the folder changes, because TearDown needs the old one to go back to.
        previous_ = fs::current_path();
        fs::current_path(content_test::PackDir());
        ResetArchiveState();
        ResetDrawState();
        SetFlipEnabled(true);
        ASSERT_TRUE(SurfacesOpen(2));
        Draw.target = Surface::Composite;
        Draw.source = Surface::Composite;
    }
    // Runs even when an ASSERT ended the test early. The current folder belongs to the whole
    // process, so a later test would inherit the pack's folder if it were not put back.
    void TearDown() override {
        ResetDrawState();
        ResetArchiveState();
        fs::current_path(previous_);
    }

    // Lists the archive with the tools' reader, not the engine's, and keeps the order of the
    // listing, which one test compares with the declared order.
    static std::vector<std::string> MemberNames() {
        archive_tools::ArchiveListing listing;
        std::string error;
        // EXPECT and not ASSERT, since ASSERT can only be used in a function that returns void. A
        // failed read marks the test failed and the names gathered so far are still returned.
        EXPECT_TRUE(archive_tools::ReadArchive(content_test::PackDir().string(), &listing, &error))
            << error;
        std::vector<std::string> names;
        for (const archive_tools::ArchiveEntry& entry : listing.entries)
            names.push_back(entry.name);
        return names;
    }

    fs::path previous_;
};

// The packing method of a member's packed chunk, or -1 when it has none.
int PackedMethod(const char* name, const char* chunk) {
    // A member that does not open and a member without the chunk both give -1, so comparing the
    // result with kPackedLzw fails in either case.
    ResStream stream = ChunkOpen(name);
    if (!stream) return -1;
    int method = -1;
    // The search leaves the stream at the chunk's data, whose first byte is the method.
    if (ChunkFind(stream, chunk, 0) != kChunkNotFound) method = ResGetc(stream);
    ChunkClose(stream);
    return method;
}

// Writes width and height only on success, so callers must check the result before using them.
bool ReadScreenSize(const char* name, int* width, int* height) {
    ResStream stream = ChunkOpen(name);
    if (!stream) return false;
    // Two little-endian 16-bit numbers, width then height: the bytes 80 02 hex read as 640.
    uint8_t dim[4];
    // The four bytes are read as one item, so a short read gives 0 items and counts as not found.
    const bool found =
        ChunkFind(stream, "SCR:DIM:", 0) != kChunkNotFound && ResRead(dim, 4, 1, stream) == 1;
    // Closed before the result is looked at, so that the failing path releases the stream too.
    ChunkClose(stream);
    if (!found) return false;
    *width = bytes::ReadLe16(dim);
    *height = bytes::ReadLe16(dim + 2);
    return true;
}

// A screen's colour indices, row by row, unpacked by the engine's own reader.
bool ReadScreenPixels(const char* name, int width, int height, std::vector<uint8_t>* pixels) {
    ResStream stream = ChunkOpen(name);
    if (!stream) return false;
    std::vector<uint8_t> packed(static_cast<size_t>(width) / 2 * height);
    bool read = false;
    if (ChunkFind(stream, "SCR:BIN:", 0) != kChunkNotFound) {
        const int pack = PackOpen(stream, ChunkSize(stream));
        if (pack >= 0) {
            size_t at = 0;
            while (at < packed.size()) {
                const size_t want = std::min<size_t>(32768, packed.size() - at);
                const int got = PackRead(pack, packed.data() + at, static_cast<uint16_t>(want));
                if (got <= 0) break;
                at += got;
            }
            read = at == packed.size();
            PackClose(pack);
        }
    }
    ChunkClose(stream);
    pixels->clear();
    for (uint8_t two : packed) {
        pixels->push_back(two >> 4);
        pixels->push_back(two & 15);
    }
    return read;
}

// The sprite numbers each sheet must hold, read from the engine's own tables.
std::map<std::string, std::set<int>> SpritesTheTablesName() {
    // Sets, because several table entries may name the same sprite and one check of it is enough.
    std::map<std::string, std::set<int>> named;
    // This reference stays valid while further sheets are added, as inserting into a std::map does
    // not move its elements.
    std::set<int>& scenery = named["BACKGRND.BMP"];
    for (const IslandElement& e :
         {kIslandBody, kExtraShore, kIslet, kPalmCrown, kPalmTrunk, kForeShore})
        scenery.insert(e.sprite);
    // A negative sprite number marks an entry without a picture. Any other is the first of three
    // consecutive phases: 10 would ask for 10, 11 and 12.
    for (const auto& variant : kBreakers)
        for (const IslandElement& breaker : variant)
            if (breaker.sprite >= 0)
                for (int phase = 0; phase < 3; phase++) scenery.insert(breaker.sprite + phase);
    for (int16_t sprite : kCloudSprite) scenery.insert(sprite);
    for (const auto& frames : kWaveSprites)
        for (int16_t sprite : frames) scenery.insert(sprite);
    std::set<int>& raft = named["MRAFT.BMP"];
    // Stages count from 1 and sprites from 0, so stage 1 asks for sprite 0 and the last stage for
    // kRaftStages - 1.
    for (int stage = 1; stage <= kRaftStages; stage++) raft.insert(stage - 1);
    std::set<int>& holiday = named["HOLIDAY.BMP"];
    for (const IslandElement& e : kHolidayDecoration) holiday.insert(e.sprite);
    std::set<int>& walk = named["PAKKWALK.BMP"];
    for (const WalkSpotFrames& spot : WalkSpotTable()) {
        // Mirroring is a separate property of the frame, so a mirrored frame asks for no extra
        // sprite.
        for (const WalkFrame& frame : spot.standing) walk.insert(frame.SpriteNumber());
        for (const WalkFrame& frame : spot.turning) walk.insert(frame.SpriteNumber());
    }
    for (const WalkLeg& leg : WalkLegTable())
        for (int k = 0; k < leg.frameCount; k++) walk.insert(leg.frames[k].SpriteNumber());
    // The sitting pose the walk does not use, kept for the scenes.
    walk.insert(13);
    return named;
}

TEST_F(PackContents, EveryResourceTheEngineNamesIsInTheArchive) {
    const std::vector<std::string> names = MemberNames();
    for (const std::string& name : content_test::NamedResources()) {
        // A name that no generator declares is passed over here and turns up in the skip message
        // at the end, after the checks a partial tree can meet have run.
        const std::vector<std::string> declared = content_test::DeclaredMembers();
        if (std::find(declared.begin(), declared.end(), name) == declared.end()) continue;
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    }
    // And the archive holds exactly what the generators declare, in the order of their names.
    EXPECT_EQ(names, content_test::DeclaredMembers());
    // The members no generator of this tree makes yet are what the check could not see.
    SKIP_UNLESS_PACK_COMPLETE();
}

TEST_F(PackContents, ThePaletteIsThePacksSixteenColours) {
    Palette* palette = PaletteLoad("PAKKMAIN.PAL");
    ASSERT_NE(palette, nullptr);
    // EXPECT lets every differing entry be reported and the test still reach PaletteFree.
    for (int entry = 0; entry < kPaletteEntries; entry++) {
        const content::Rgb8 shown = content::ShownColor(entry);
        EXPECT_EQ(palette->colors[entry].red, shown.red) << entry;
        EXPECT_EQ(palette->colors[entry].green, shown.green) << entry;
        EXPECT_EQ(palette->colors[entry].blue, shown.blue) << entry;
    }
    // Colour 5 is the plain black of the day without an island.
    EXPECT_EQ(palette->colors[5].red | palette->colors[5].green | palette->colors[5].blue, 0);
    PaletteFree(palette);
}

TEST_F(PackContents, TheScreensAreFullScenesPackedWithLzwAndDraw) {
    for (const char* name :
         {"INTRO.SCR", "OCEAN00.SCR", "OCEAN01.SCR", "OCEAN02.SCR", "NIGHT.SCR"}) {
        int width = 0, height = 0;
        // Fatal, since the sizes would otherwise still be 0 and the checks below would only repeat
        // the failure.
        ASSERT_TRUE(ReadScreenSize(name, &width, &height)) << name;
        EXPECT_EQ(width, kSceneWidth) << name;
        EXPECT_EQ(height, kSceneHeight) << name;
        EXPECT_EQ(PackedMethod(name, "SCR:BIN:"), kPackedLzw) << name;
        // The band count checked next belongs to this load, so no other screen may be loaded in
        // between.
        EXPECT_EQ(ScreenLoad(name), 1) << name;
        // Eight bands: the whole picture was unpacked.
        EXPECT_EQ(ScreenLastBandCount(), 8) << name;
    }
}

// The engine picks the day's sea among the three daytime screens for every half hour from the
// first of the island day to its last light, so none of them may look like evening or night;
// the night screen is the one with a dark sky.
TEST_F(PackContents, TheDaytimeSeasHaveDaySkiesAndTheNightADarkOne) {
    struct Case {
        const char* name;
        bool day;
    };
    const Case cases[] = {
        {"OCEAN00.SCR", true}, {"OCEAN01.SCR", true}, {"OCEAN02.SCR", true}, {"NIGHT.SCR", false}};
    for (const Case& c : cases) {
        std::vector<uint8_t> pixels;
        ASSERT_TRUE(ReadScreenPixels(c.name, kSceneWidth, kSceneHeight, &pixels)) << c.name;
        const int sky = screens::kHorizon * kSceneWidth;
        int dark = 0;
        for (int i = 0; i < sky; i++) {
            const uint8_t p = pixels[i];
            dark += p == content::kBlack || p == content::kNavy || p == content::kMaroon ||
                    p == content::kRed;
        }
        if (c.day)
            EXPECT_EQ(dark, 0) << c.name << ": night or sunset colours in the sky";
        else
            EXPECT_GT(dark, sky / 2) << c.name;
    }
}

TEST_F(PackContents, EverySpriteTheTablesNameExistsInItsSheet) {
    // The macro returns from the function it stands in, so it has to be in the test body and not
    // in a helper.
    SKIP_UNLESS_PACK_COMPLETE();
    for (const auto& [name, sprites] : SpritesTheTablesName()) {
        SpriteSheet* sheet = SheetLoad(name.c_str(), true);
        ASSERT_NE(sheet, nullptr) << name;
        EXPECT_EQ(PackedMethod(name.c_str(), "BMP:BIN:"), kPackedLzw) << name;
        for (int sprite : sprites) {
            const Sprite* s = SheetSprite(sheet, sprite);
            ASSERT_NE(s, nullptr) << name << " has no sprite " << sprite;
            EXPECT_GT(s->width, 0) << name << " sprite " << sprite;
            EXPECT_GT(s->height, 0) << name << " sprite " << sprite;
        }
        // The sprite pointers taken from the sheet are not used past this point.
        SheetRelease(sheet);
    }
}

TEST_F(PackContents, TheIslandPiecesHaveTheSizesTheirOverlapTestsUse) {
    SKIP_UNLESS_PACK_COMPLETE();
    struct Piece {
        const char* sheet;
        IslandElement element;
    };
    std::vector<Piece> pieces;
    for (const IslandElement& e :
         {kIslandBody, kExtraShore, kIslet, kPalmCrown, kPalmTrunk, kForeShore})
        pieces.push_back({"BACKGRND.BMP", e});
    // The sign test sits in the loop condition, so an entry without a picture adds no pieces.
    for (const auto& variant : kBreakers)
        for (const IslandElement& breaker : variant)
            for (int phase = 0; breaker.sprite >= 0 && phase < 3; phase++) {
                // A copy, so that only the sprite number changes; all three phases must have the
                // size the table gives the breaker.
                IslandElement each = breaker;
                each.sprite = static_cast<int16_t>(breaker.sprite + phase);
                pieces.push_back({"BACKGRND.BMP", each});
            }
    for (const IslandElement& e : kHolidayDecoration) pieces.push_back({"HOLIDAY.BMP", e});
    for (const Piece& piece : pieces) {
        SpriteSheet* sheet = SheetLoad(piece.sheet, false);
        ASSERT_NE(sheet, nullptr) << piece.sheet;
        const Sprite* s = SheetSprite(sheet, piece.element.sprite);
        ASSERT_NE(s, nullptr) << piece.sheet << " " << piece.element.sprite;
        // Sheets store widths in groups of 8 pixels, so the table's width is rounded up: 33 gives
        // 40 / 8 * 8 = 40, and 40 gives 47 / 8 * 8 = 40. The height must match exactly.
        EXPECT_EQ(s->width, (piece.element.w + 7) / 8 * 8)
            << piece.sheet << " sprite " << piece.element.sprite;
        EXPECT_EQ(s->height, piece.element.h) << piece.sheet << " sprite " << piece.element.sprite;
        SheetRelease(sheet);
    }
}

// Sheets are recognised by their BMP:INF: chunk and not by name, so one that no table mentions is
// checked too.
TEST_F(PackContents, EverySpriteOfEverySheetIsAWholeNumberOf8PixelsWide) {
    int sheets = 0;
    for (const std::string& name : MemberNames()) {
        ResStream stream = ChunkOpen(name.c_str());
        ASSERT_NE(stream, nullptr) << name;
        const bool isSheet = ChunkFind(stream, "BMP:INF:", 0) != kChunkNotFound;
        std::vector<uint8_t> info;
        if (isSheet) {
            uint8_t count[2];
            ASSERT_EQ(ResRead(count, 2, 1, stream), 1u) << name;
            // The chunk starts with the sprite count, followed by one 16-bit width per sprite: 33
            // sprites need 66 bytes. Nothing after the widths is read.
            info.resize(bytes::ReadLe16(count) * 2u);
            // Items of one byte make the result a byte count, so a list that ends early fails
            // here.
            ASSERT_EQ(ResRead(info.data(), 1, static_cast<unsigned>(info.size()), stream),
                      info.size())
                << name;
        }
        ChunkClose(stream);
        if (!isSheet) continue;
        sheets++;
        for (size_t k = 0; k < info.size() / 2; k++)
            EXPECT_EQ(bytes::ReadLe16(&info[k * 2]) % 8, 0) << name << " sprite " << k;
    }
    // With no sheet the loop has checked no widths, and a plain pass would hide that.
    if (sheets == 0) GTEST_SKIP() << "the pack of this tree has no sprite sheet yet";
}

}  // namespace
