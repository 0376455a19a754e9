/*
 * Makes the inputs and the engine state that script tests run on. Script texts, sprite sizes and
 * colours become archive members in memory, and LooseFolder writes them as plain files into a new
 * current folder. Around each fixture test the script layers, palette, update pool and surfaces
 * are reset, while hooks record marks and sounds in static lists. A test makes its folder first,
 * then loads a script by name, and only then runs its pages.
 */
#include "scripts_fixture.h"

#include <fstream>
#include <ostream>

#include "engine/archive/resource_stream.h"
#include "engine/base/bytes.h"
#include "engine/base/clock.h"
#include "engine/base/random.h"
#include "engine/graphics/graphics.h"
#include "support/temp_folder.h"
#include "tools/archive_tools/chunk_builder.h"
#include "tools/script_tools/script_text.h"

namespace scripts_test {

using archive_tools::ArchiveMember;

// Static because the hooks set in SetUp are lambdas without captures and have no fixture object to
// write to.
std::vector<Rect> ScriptsTest::marks;
std::vector<int> ScriptsTest::sounds;

std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << "(" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << ")";
}

namespace {

void PutWord(std::vector<uint8_t>& out, int value) {
    bytes::AppendLe16(out, static_cast<uint16_t>(value));
}

}  // namespace

std::vector<uint8_t> Assembled(const std::string& text) {
    std::vector<uint8_t> member;
    std::string error;
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value; the
    // caller still gets whatever was assembled.
    EXPECT_TRUE(script_tools::Assemble(text, member, error)) << error << "\n" << text;
    return member;
}

ArchiveMember ScriptMember(const std::string& name, const std::string& text) {
    return ArchiveMember{name, Assembled(text)};
}

// The INF: words are the count, then all widths, then all heights; the pixels follow in the same
// sprite order.
ArchiveMember SheetMember(const std::string& name, const std::vector<SolidSprite>& sprites) {
    std::vector<uint8_t> info, pixels;
    PutWord(info, static_cast<int>(sprites.size()));
    for (const SolidSprite& s : sprites) PutWord(info, s.width);
    for (const SolidSprite& s : sprites) PutWord(info, s.height);
    for (const SolidSprite& s : sprites) {
        // Two pixels share a byte, so widths should be even and colours 0 to 15: an 8 by 2 sprite
        // of colour 3 gives 8 bytes of 0x33.
        pixels.insert(pixels.end(), static_cast<size_t>(s.width / 2 * s.height),
                      static_cast<uint8_t>(s.color << 4 | s.color));
    }
    using namespace archive_tools;
    return ArchiveMember{
        name,
        BuildChunks({Container("BMP:", {Leaf("INF:", info), PackedLeaf("BIN:", 2, pixels)})})};
}

ArchiveMember ScreenMember(const std::string& name, uint8_t color) {
    std::vector<uint8_t> dim;
    PutWord(dim, kSceneWidth);
    PutWord(dim, kSceneHeight);
    std::vector<uint8_t> pixels(kSceneWidth / 2 * kSceneHeight,
                                static_cast<uint8_t>(color << 4 | color));
    using namespace archive_tools;
    return ArchiveMember{
        name, BuildChunks({Container("SCR:", {Leaf("DIM:", dim), PackedLeaf("BIN:", 2, pixels)})})};
}

ArchiveMember PaletteMember(const std::string& name, uint8_t red, uint8_t green, uint8_t blue) {
    // 256 entries of three bytes; those after the first 16 stay black.
    std::vector<uint8_t> vga(768, 0);
    for (int i = 0; i < 16; ++i) {
        vga[i * 3] = red;
        vga[i * 3 + 1] = green;
        vga[i * 3 + 2] = blue;
    }
    using namespace archive_tools;
    return ArchiveMember{name, BuildChunks({Container("PAL:", {Leaf("VGA:", vga)})})};
}

LooseFolder::LooseFolder(const std::vector<ArchiveMember>& members) {
    path_ = test_support::FreshTempFolder("scripts-loose");
    for (const ArchiveMember& m : members) {
        std::ofstream out(path_ / m.name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(m.data.data()),
                  static_cast<std::streamsize>(m.data.size()));
    }
    // Saved before the switch, since the destructor has to return there.
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
    ResetArchiveState();
}

LooseFolder::~LooseFolder() {
    ResetArchiveState();
    // The folder is left before it is removed, and the error code keeps a failed removal from
    // throwing out of the destructor.
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void LooseFolder::Remove(const std::string& name) const {
    std::filesystem::remove(path_ / name);
}

uint32_t BuiltIn(int value) {
    static const uint32_t kColors[16] = {
        0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x804000, 0xC0C0C0,
        0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
    };
    // The mask wraps any value into the table: 16 gives entry 0 and -1 gives entry 15.
    return kColors[value & 15];
}

// The frame-script layer first: what a test loaded straight into the current lists is freed
// there, and the scene-script layer then frees the lists its scripts keep.
void ScriptsTest::SetUp() {
    ResetTtmState();
    ResetAdsState();
    PaletteReset();
    UpdatePoolFree();
    ASSERT_TRUE(SurfacesOpen(2));
    Draw.permanentDrawing = false;
    ASSERT_TRUE(UpdatePoolInit(100));
    marks.clear();
    sounds.clear();
    TtmSetMarkObserver([](int x, int y, int w, int h) { marks.push_back({x, y, w, h}); });
    TtmSetSoundHook([](int16_t n) { sounds.push_back(n); });
    SceneTicks = 0;
    RandomRestart();
}

void ScriptsTest::TearDown() {
    ResetTtmState();
    ResetAdsState();
    UpdatePoolFree();
    SurfacesClose();
    PaletteReset();
}

void ScriptsTest::LoadTtm(const char* name, int16_t id) {
    ASSERT_EQ(TtmLoad(name), 1) << name;
    // The id is set between loading and scanning, because the scan is asked for the script by that
    // id.
    TtmCurrentScript()->id = id;
    ASSERT_EQ(TtmScanTags(id), 1) << name;
}

TtmSequence* ScriptsTest::Sequence(int16_t id, int16_t tag) {
    for (TtmSequence* s = TtmSequenceList(); s; s = s->next) {
        if (s->scriptId == id && s->tag == tag) return s;
    }
    return nullptr;
}

// The sequence must not be null, so check what Sequence found first. Both outputs are cleared
// beforehand, so that values left by an earlier page are not taken for this one's. Replay is set
// only after a page that ran.
int ScriptsTest::RunSequencePage(TtmSequence* sequence, int16_t page) {
    TtmSelect(sequence->scriptId);
    TtmBeginSequence(sequence);
    Ttm.outputs.sequenceEnded = false;
    Ttm.outputs.pageDelay = -1;
    const int ran = TtmRunPage(page);
    if (ran) sequence->replay = 1;
    return ran;
}

uint32_t ScriptsTest::Pixel(Surface surface, int x, int y) const {
    const COLORREF c = GetPixel(SurfaceDC(surface), x, y);
    // A COLORREF keeps red in its low byte, so the channels are swapped to compare with BuiltIn:
    // 0x00000080 becomes 0x800000.
    return static_cast<uint32_t>(GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c));
}

void ScriptsTest::FillSurface(Surface surface, uint8_t colorValue) {
    HBRUSH brush = CreateSolidBrush(ColorRGB(colorValue));
    RECT all = {0, 0, kSceneWidth, kSceneHeight};
    FillRect(SurfaceDC(surface), &all, brush);
    DeleteObject(brush);
}

}  // namespace scripts_test
