/*
 * Builds a small synthetic data archive in memory and hands it to the archive writer. Drawing
 * helpers fill indexed pictures with ovals, boxes and bands, taking most scenery sizes and sprite
 * numbers from the engine's own tables, so the sheets follow those tables when they change. A
 * second group turns pictures, the palette and script text into archive members, and ends the
 * process if one cannot be encoded. IslandArchiveMembers gathers them in a fixed order, with the
 * walking sheet and the scripts optional. Nothing is random or kept between calls, so the same
 * options and tables give the same members.
 */
#include "support/island_archive.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "engine/island/island.h"
#include "engine/island/story_tables.h"
#include "tools/script_tools/script_text.h"

namespace test_support {
namespace {

using archive_tools::ArchiveMember;
using archive_tools::IndexedPicture;

constexpr int kFixtureWidth = 640, kFixtureHeight = 480;

// Bright, clear colours, stored as 0 to 63 per component.
constexpr archive_tools::StoredColor kPalette[16] = {
    {0, 0, 0},    {8, 20, 48},  {10, 40, 12}, {12, 32, 52}, {40, 12, 10}, {36, 16, 44},
    {32, 22, 10}, {54, 54, 58}, {4, 6, 20},   {20, 44, 60}, {16, 60, 20}, {20, 56, 56},
    {60, 24, 20}, {60, 30, 60}, {60, 54, 30}, {63, 63, 63}};

// Being noreturn, it lets the member builders go straight on to returning the member after their
// failure check: no half-built member can reach a caller.
[[noreturn]] void Abort(const std::string& what, const std::string& error) {
    std::fprintf(stderr, "island archive: %s: %s\n", what.c_str(), error.c_str());
    std::abort();
}

// Integer division drops the remainder, so adding 7 first rounds up: 1 gives 8, 8 stays 8, 9 gives
// 16 and 0 stays 0.
int RoundUp8(int n) {
    return (n + 7) / 8 * 8;
}

// An ellipse filling the picture, so that the island and the palm crown read as shapes.
IndexedPicture OvalPicture(int width, int height, uint8_t color) {
    // Only the storage is widened. The radii and loops keep the width asked for, so the oval is
    // not stretched and the padding columns on the right keep the picture's initial colour.
    IndexedPicture picture(RoundUp8(width), height);
    const double rx = width / 2.0, ry = height / 2.0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Adding 0.5 measures from the pixel's centre, which keeps the oval symmetric: at
            // width 32, column 0 gives u = -15.5/16 and column 31 gives +15.5/16.
            const double u = (x + 0.5 - rx) / rx, v = (y + 0.5 - ry) / ry;
            if (u * u + v * v <= 1.0) picture.at(x, y) = color;
        }
    return picture;
}

// The islander: a head over a body, both outlined, the body in `shirt` so that the frames can be
// told apart on a picture.
IndexedPicture Islander(uint8_t shirt) {
    IndexedPicture picture(16, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 16; ++x) {
            // The three parts never overlap: the head covers rows 2 to 10 (4 squared is within 20,
            // 5 squared is not), the body rows 11 to 23 and the legs rows 24 to 31.
            const bool head = (x - 8) * (x - 8) + (y - 6) * (y - 6) <= 20;
            const bool body = x >= 4 && x < 12 && y >= 11 && y < 24;
            const bool legs = (x == 5 || x == 6 || x == 9 || x == 10) && y >= 24;
            if (head) picture.at(x, y) = 14;
            if (body) picture.at(x, y) = shirt;
            if (legs) picture.at(x, y) = 6;
        }
    // The dark outline: every empty pixel next to a drawn one.
    IndexedPicture outlined = picture;
    // Neighbours are read from the untouched picture and the outline goes into the copy. With a
    // single picture, fresh outline pixels would be mixed in with the figure while it is still
    // being scanned.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 16; ++x) {
            if (picture.at(x, y) != 0) continue;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx >= 0 && nx < 16 && ny >= 0 && ny < 32 && picture.at(nx, ny) != 0 &&
                        picture.at(nx, ny) != 8)
                        outlined.at(x, y) = 8;
                }
        }
    return outlined;
}

IndexedPicture ElementPicture(const IslandElement& element, uint8_t color) {
    return SolidPicture(element.w, element.h, color);
}

std::vector<IndexedPicture> ScenerySprites() {
    // Every slot starts as a small box, so a sprite number that nothing below draws still yields a
    // valid picture. Numbers from the tables index this vector unchecked and must stay below 42,
    // counting the two slots that follow a breaker's first one.
    std::vector<IndexedPicture> sprites(42, SolidPicture(8, 4, 15));
    sprites[kIslandBody.sprite] = OvalPicture(kIslandBody.w, kIslandBody.h, kFixtureSand);
    sprites[kExtraShore.sprite] = OvalPicture(kExtraShore.w, kExtraShore.h, kFixtureSand);
    sprites[kIslet.sprite] = OvalPicture(kIslet.w, kIslet.h, kFixtureSand);
    // Breakers: a white band whose length shows the phase.
    for (const auto& variant : kBreakers)
        for (const IslandElement& breaker : variant) {
            // A negative sprite number marks an entry with no breaker, and would index before the
            // start of the vector.
            if (breaker.sprite < 0) continue;
            for (int phase = 0; phase < 3; ++phase) {
                IndexedPicture picture(RoundUp8(breaker.w), breaker.h);
                // The phases cover half, three quarters and all of the width: 20, 30 and 40 pixels
                // for a breaker 40 wide. The band fills the bottom three rows, so the element must
                // be at least three high.
                const int length = breaker.w * (phase + 2) / 4;
                for (int y = breaker.h - 3; y < breaker.h; ++y)
                    for (int x = 0; x < length; ++x) picture.at(x, y) = 15;
                sprites[breaker.sprite + phase] = picture;
            }
        }
    sprites[kPalmCrown.sprite] = OvalPicture(kPalmCrown.w, kPalmCrown.h, kFixturePalm);
    sprites[kPalmTrunk.sprite] = ElementPicture(kPalmTrunk, kFixtureTrunk);
    sprites[kForeShore.sprite] = OvalPicture(kForeShore.w, kForeShore.h, 6);
    // Clouds: small, medium, large.
    sprites[15] = OvalPicture(32, 12, 7);
    sprites[16] = OvalPicture(48, 16, 7);
    sprites[17] = OvalPicture(72, 22, 15);
    // Waves of the three kinds, growing and shrinking over their frames.
    for (int kind = 0; kind < 3; ++kind)
        for (int frame = 0; frame < 4; ++frame) {
            // Kind 0 gets widths 8, 12, 16 and 20, and kind 2 gets 24 to 36. The slots run from 18
            // to 18 + 2 * 4 + 3 = 29.
            const int width = 8 * (kind + 1) + 4 * frame;
            IndexedPicture picture(RoundUp8(width), 3);
            for (int x = 0; x < width; ++x) picture.at(x, 1) = 11;
            sprites[18 + kind * 4 + frame] = picture;
        }
    return sprites;
}

std::vector<IndexedPicture> Rafts() {
    std::vector<IndexedPicture> rafts;
    for (int stage = 1; stage <= kRaftStages; ++stage) {
        // Stage n has n logs, each 7 wide with a one-column gap and starting two rows higher than
        // the one before. The width of 40 has room for five: the fifth covers columns 32 to 38
        // from row 2. More stages need a wider picture.
        IndexedPicture picture(40, 16);
        for (int log = 0; log < stage; ++log)
            for (int y = 10 - log * 2; y < 16; ++y)
                for (int x = log * 8; x < log * 8 + 7; ++x) picture.at(x, y) = 6;
        rafts.push_back(picture);
    }
    return rafts;
}

std::vector<IndexedPicture> Decorations() {
    std::vector<IndexedPicture> decorations(4);
    // By sprite number: holidays 1, 4, 2, 3 use sprites 0, 1, 2, 3.
    const int holidayOfSprite[4] = {1, 4, 2, 3};
    const uint8_t colors[4] = {12, 10, 4, 13};
    for (int sprite = 0; sprite < 4; ++sprite) {
        // Holidays count from 1 and the table from 0, hence the -1: sprite 1 belongs to holiday 4
        // and takes its size from entry 3.
        const IslandElement& element = kHolidayDecoration[holidayOfSprite[sprite] - 1];
        decorations[sprite] = OvalPicture(element.w, element.h, colors[sprite]);
    }
    return decorations;
}

IndexedPicture TitlePicture() {
    // The box is 320 by 120 and centred, leaving 160 columns on either side and 180 rows above and
    // below.
    IndexedPicture picture(kFixtureWidth, kFixtureHeight, kFixtureSea[0]);
    for (int y = 180; y < 300; ++y)
        for (int x = 160; x < 480; ++x) picture.at(x, y) = kFixtureTitle;
    return picture;
}

// A sky of `sky` over a sea of `sea` with a horizon at row 200.
IndexedPicture SeaPicture(uint8_t sky, uint8_t sea) {
    IndexedPicture picture(kFixtureWidth, kFixtureHeight, sea);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < kFixtureWidth; ++x) picture.at(x, y) = sky;
    return picture;
}

// ---- Scripts ----------------------------------------------------------------------------------

// One frame script for every scene script: three sequences of different lengths that draw a
// box beside the islander and pose him, one of them with a sound.
constexpr const char* kFrameScript = R"(ttm
version "4.09"
pages
code
page 0
    DELAY 0
page 1
    SEQUENCE 1
    SELECT_SHEET 0
    LOAD_SHEET "PAKKWALK.BMP"
    COLORS 12 12
    FILL_RECT 330 230 16 12
    SPRITE 300 210 16 0
    DELAY 30
page 2
    SPRITE 300 210 17 0
    DELAY 30
page 3
    SPRITE 300 210 18 0
    DELAY 30
    END_SEQUENCE
page 4
    SEQUENCE 2
    SELECT_SHEET 0
    LOAD_SHEET "PAKKWALK.BMP"
    COLORS 10 10
    FILL_RECT 420 240 24 8
    SPRITE 400 215 9 0
    SOUND 3
    DELAY 40
page 5
    SPRITE 400 215 10 0
    DELAY 40
    END_SEQUENCE
page 6
    SEQUENCE 3
    SELECT_SHEET 0
    LOAD_SHEET "PAKKWALK.BMP"
    COLORS 5 5
    FILL_RECT 480 225 12 20
    SPRITE 470 205 12 0
    DELAY 25
page 7
    SPRITE 470 205 15 0
    DELAY 25
page 8
    SPRITE 470 205 23 0
    DELAY 25
page 9
    SPRITE 470 205 12 0
    DELAY 25
    END_SEQUENCE
)";

// Used both as the member's name and as the resource named in each scene script, so the two cannot
// drift apart.
constexpr const char* kFrameScriptName = "ISLAND.TTM";

// A scene script with one scene for every scene number the table uses of this file: each plays a
// sequence one to three times and is over when it has finished.
std::string SceneScript(int fileNumber) {
    // The set merges scenes that the table lists more than once, so each is written once and in
    // ascending order. Entries with scene 0 get no scene.
    std::set<int> scenes;
    for (const SceneEntry& entry : SceneTable)
        if (entry.script == fileNumber && entry.scene != 0) scenes.insert(entry.scene);
    std::string text = "ads\nversion \"1.09\"\nresources\n    res 1 \"";
    text += kFrameScriptName;
    text += "\"\nprogram\n";
    for (int scene : scenes) {
        // The remainder keeps the sequence within 1 to 3, the ones the frame script defines. Scene
        // 5 of file 2 plays sequence 1 + 5 % 3 = 3, and does so 1 + 7 % 3 = 2 times.
        const int sequence = 1 + scene % 3;
        const int plays = 1 + (scene + fileNumber) % 3;
        text += "scene " + std::to_string(scene) + "\n    PLAY 1 " + std::to_string(sequence) +
                " " + std::to_string(plays) + " 1\n    STOP_SCENE -1\n";
    }
    return text;
}

}  // namespace

IndexedPicture SolidPicture(int width, int height, uint8_t color) {
    IndexedPicture picture(RoundUp8(width), height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) picture.at(x, y) = color;
    return picture;
}

ArchiveMember SheetMember(const std::string& name, const std::vector<IndexedPicture>& sprites) {
    // A copy, because the caller's sprites are const and narrow ones are replaced by wider
    // pictures. A sprite 20 wide becomes 24 wide with its pixels still at the left.
    std::vector<IndexedPicture> rounded = sprites;
    for (IndexedPicture& picture : rounded) {
        if (picture.width % 8 == 0) continue;
        IndexedPicture wider(RoundUp8(picture.width), picture.height);
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) wider.at(x, y) = picture.at(x, y);
        picture = wider;
    }
    ArchiveMember member{name, {}};
    std::string error;
    if (!archive_tools::SheetMemberData(rounded, 2, false, &member.data, &error))
        Abort(name, error);
    return member;
}

ArchiveMember ScreenMember(const std::string& name, const IndexedPicture& picture) {
    ArchiveMember member{name, {}};
    std::string error;
    // Unlike sheet sprites, the picture is passed on with its width as given; no rounding happens
    // here.
    if (!archive_tools::ScreenMemberData(picture, 2, &member.data, &error)) Abort(name, error);
    return member;
}

ArchiveMember FlatScreenMember(const std::string& name, uint8_t color) {
    return ScreenMember(name, IndexedPicture(kFixtureWidth, kFixtureHeight, color));
}

ArchiveMember FixturePaletteMember() {
    ArchiveMember member{"PAKKMAIN.PAL", {}};
    std::string error;
    if (!archive_tools::PaletteMemberData(kPalette, &member.data, &error))
        Abort(member.name, error);
    return member;
}

ArchiveMember ScriptMember(const std::string& name, const std::string& text) {
    ArchiveMember member{name, {}};
    std::string error;
    if (!script_tools::Assemble(text, member.data, error)) Abort(name, error);
    return member;
}

std::vector<ArchiveMember> IslandArchiveMembers(const IslandArchiveOptions& options) {
    // In each sea and night screen the sky value differs from the sea value, so the horizon stays
    // visible: OCEAN01 has sky 9 over sea 3.
    std::vector<ArchiveMember> members = {
        FixturePaletteMember(),
        ScreenMember("INTRO.SCR", TitlePicture()),
        ScreenMember("OCEAN00.SCR", SeaPicture(11, kFixtureSea[0])),
        ScreenMember("OCEAN01.SCR", SeaPicture(9, kFixtureSea[1])),
        ScreenMember("OCEAN02.SCR", SeaPicture(11, kFixtureSea[2])),
        ScreenMember("NIGHT.SCR", SeaPicture(kFixtureNight, 0)),
        SheetMember("BACKGRND.BMP", ScenerySprites()),
        SheetMember("MRAFT.BMP", Rafts()),
        SheetMember("HOLIDAY.BMP", Decorations()),
    };
    if (options.walkingSheet) {
        std::vector<IndexedPicture> walker;
        // Shirts alternate between 12 on even sprites and 4 on odd ones, so a step to the
        // neighbouring frame shows up in the pixels. The frame script loads this sheet by name and
        // draws sprites up to 23, which must stay below the sheet's count.
        for (int sprite = 0; sprite < kFixtureWalkSprites; ++sprite)
            walker.push_back(Islander(static_cast<uint8_t>(sprite % 2 == 0 ? 12 : 4)));
        members.push_back(SheetMember("PAKKWALK.BMP", walker));
    }
    if (options.scripts) {
        members.push_back(ScriptMember(kFrameScriptName, kFrameScript));
        for (const AdsFileEntry& file : AdsFileTable) {
            // Building a string compares the characters; comparing two plain character pointers
            // would compare addresses.
            if (std::string(file.name) == kFixtureMissingScript) continue;
            members.push_back(ScriptMember(file.name, SceneScript(file.number)));
        }
    }
    return members;
}

// The members are built before the writer is called, so a fixture that cannot be encoded aborts
// before writing starts. Only the writer's own failures come back as false.
bool WriteIslandArchive(const std::filesystem::path& folder, std::string* error,
                        const IslandArchiveOptions& options) {
    return archive_tools::WriteArchive(folder.string(), IslandArchiveMembers(options), error);
}

}  // namespace test_support
