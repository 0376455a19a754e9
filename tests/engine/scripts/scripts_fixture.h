// Shared fixtures of the script tests: members made by our own assembler and packer in a fresh
// folder made current, open surfaces, and recorders for marks and sounds.
#pragma once

#include <gtest/gtest.h>
#include <winapi.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/graphics/surfaces.h"
#include "engine/scripts/ads.h"
#include "engine/scripts/ttm.h"
#include "tools/archive_tools/archive_writer.h"

namespace scripts_test {

struct Rect {
    int x, y, w, h;
    bool operator==(const Rect&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Rect& r);

// The member of a script text; fails the test when it does not assemble.
std::vector<uint8_t> Assembled(const std::string& text);
archive_tools::ArchiveMember ScriptMember(const std::string& name, const std::string& text);

// A sheet of solid sprites: each {width, height, colour}.
struct SolidSprite {
    int width, height;
    uint8_t color;
};
archive_tools::ArchiveMember SheetMember(const std::string& name,
                                         const std::vector<SolidSprite>& sprites);
// A full screen of one colour.
archive_tools::ArchiveMember ScreenMember(const std::string& name, uint8_t color);
// A palette whose 16 entries are the given stored 6-bit colours.
archive_tools::ArchiveMember PaletteMember(const std::string& name, uint8_t red, uint8_t green,
                                           uint8_t blue);

// Members written as loose files into a fresh folder, made current for the fixture's lifetime.
class LooseFolder {
  public:
    explicit LooseFolder(const std::vector<archive_tools::ArchiveMember>& members);
    ~LooseFolder();
    const std::filesystem::path& path() const { return path_; }
    void Remove(const std::string& name) const;

  private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

// Both script layers reset, open surfaces, an empty update pool, recorders on.
class ScriptsTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Loads a frame script into the current list with this id and scans its tags.
    void LoadTtm(const char* name, int16_t id);
    TtmSequence* Sequence(int16_t id, int16_t tag);
    // The scene interpreter's calling protocol for one page of a sequence; returns TtmRunPage.
    int RunSequencePage(TtmSequence* sequence, int16_t page);

    uint32_t Pixel(Surface surface, int x, int y) const;  // 0x00RRGGBB
    void FillSurface(Surface surface, uint8_t colorValue);

    static std::vector<Rect> marks;
    static std::vector<int> sounds;
};

// The 0x00RRGGBB of a built-in colour value.
uint32_t BuiltIn(int value);

}  // namespace scripts_test
