// scriptasm and playscene run as programs: their files, output and exit status.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/bytes.h"
#include "support/temp_folder.h"
#include "tools/archive_tools/archive_writer.h"
#include "tools/archive_tools/chunk_builder.h"
#include "tools/script_tools/script_text.h"

namespace {

namespace fs = std::filesystem;

struct Result {
    int status = -1;
    std::string out, err;
};

// Runs a command line; stdout and stderr are collected through files.
Result RunCommand(const std::string& command, const fs::path& dir) {
    const fs::path out = dir / "stdout.txt", err = dir / "stderr.txt";
    const std::string line = command + " >'" + out.string() + "' 2>'" + err.string() + "'";
    Result r;
    const int status = std::system(line.c_str());
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream o(out), e(err);
    std::stringstream so, se;
    so << o.rdbuf();
    se << e.rdbuf();
    r.out = so.str();
    r.err = se.str();
    return r;
}

std::string Quote(const fs::path& p) {
    return "'" + p.string() + "'";
}

void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

const char* kJogText = R"(ttm
version "4.09"
pages
code
page 0
    SEQUENCE 1
    DELAY 8
page 1
    END_SEQUENCE
)";

TEST(ScriptasmProgram, AssemblesAndDisassemblesFiles) {
    const test_support::TempFolder folder("scriptasm");
    const fs::path& dir = folder.path();
    WriteText(dir / "jog.txt", kJogText);
    const std::string tool = Quote(SCRIPTASM_PATH);
    Result r =
        RunCommand(tool + " asm " + Quote(dir / "jog.txt") + " " + Quote(dir / "JOG.TTM"), dir);
    ASSERT_EQ(r.status, 0) << r.err;
    r = RunCommand(tool + " dis " + Quote(dir / "JOG.TTM"), dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kJogText);
    r = RunCommand(tool + " dis " + Quote(dir / "JOG.TTM") + " " + Quote(dir / "again.txt"), dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadText(dir / "again.txt"), kJogText);
    r = RunCommand(tool + " --help", dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("scriptasm asm IN.txt"), std::string::npos);
}

TEST(ScriptasmProgram, BadInputFailsWithAMessage) {
    const test_support::TempFolder folder("scriptasm");
    const fs::path& dir = folder.path();
    WriteText(dir / "bad.txt", "ttm\ncode\npage 0\n    SPRITE 1\n");
    WriteText(dir / "jog.txt", kJogText);
    WriteText(dir / "NOT.TTM", "not a member");
    const std::string tool = Quote(SCRIPTASM_PATH);
    struct Case {
        std::string args;
        int status;
        std::string message;
    } cases[] = {
        {"asm " + Quote(dir / "bad.txt") + " " + Quote(dir / "BAD.TTM"), 1,
         (dir / "bad.txt").string() + ":4: SPRITE takes 4 operands"},
        {"asm " + Quote(dir / "jog.txt") + " " + Quote(dir / "JOG.ADS"), 1,
         "is a frame script; its member name ends in .TTM"},
        {"asm " + Quote(dir / "none.txt") + " " + Quote(dir / "X.TTM"), 1, "cannot read"},
        {"dis " + Quote(dir / "NOT.TTM"), 1, "not a chunk tree"},
        {"dis", 2, "usage: scriptasm"},
        {"run " + Quote(dir / "jog.txt"), 2, "usage: scriptasm"},
    };
    for (const Case& c : cases) {
        const Result r = RunCommand(tool + " " + c.args, dir);
        EXPECT_EQ(r.status, c.status) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
    }
    EXPECT_FALSE(fs::exists(dir / "BAD.TTM"));
}

// ---- playscene ------------------------------------------------------------------------------

std::vector<uint8_t> Assembled(const std::string& text) {
    std::vector<uint8_t> member;
    std::string error;
    EXPECT_TRUE(script_tools::Assemble(text, member, error)) << error;
    return member;
}

void PutWord(std::vector<uint8_t>& out, int value) {
    bytes::AppendLe16(out, static_cast<uint16_t>(value));
}

archive_tools::ArchiveMember Solid(const std::string& name, bool screen, int w, int h, int c) {
    using namespace archive_tools;
    std::vector<uint8_t> pixels(static_cast<size_t>(w / 2 * h), static_cast<uint8_t>(c << 4 | c));
    std::vector<uint8_t> info;
    if (screen) {
        PutWord(info, w);
        PutWord(info, h);
        return {
            name,
            BuildChunks({Container("SCR:", {Leaf("DIM:", info), PackedLeaf("BIN:", 2, pixels)})})};
    }
    PutWord(info, 1);
    PutWord(info, w);
    PutWord(info, h);
    return {name,
            BuildChunks({Container("BMP:", {Leaf("INF:", info), PackedLeaf("BIN:", 2, pixels)})})};
}

// The scene, in work/archive: a blue backdrop, a red actor at (100, 200) for 10 ticks, then at
// (200, 200).
fs::path SceneArchive(const fs::path& work) {
    const fs::path dir = work / "archive";
    fs::create_directories(dir);
    std::vector<archive_tools::ArchiveMember> members = {
        Solid("BACK.SCR", true, 640, 480, 1),
        Solid("ACTOR.BMP", false, 16, 8, 12),
        {"WALK.TTM", Assembled(R"(ttm
pages
code
page 0
    SEQUENCE 1
    LOAD_SCREEN "BACK.SCR"
    SELECT_SHEET 0
    LOAD_SHEET "ACTOR.BMP"
    SPRITE 100 200 0 0
    SOUND 3
    DELAY 10
page 1
    SPRITE 200 200 0 0
    DELAY 10
    END_SEQUENCE
)")},
        {"WALK.ADS", Assembled(R"(ads
resources
    res 1 "WALK.TTM"
program
scene 1
    IF_NOT_STARTED 1 1
        PLAY 1 1 0 1
    END_IF
    STOP_SCENE -1
scene 2
    IF_NOT_STARTED 1 1
        PLAY 1 1 -100 1
    END_IF
    STOP_SCENE -1
)")},
    };
    std::string error;
    EXPECT_TRUE(archive_tools::WriteArchive(dir.string(), members, &error)) << error;
    return dir;
}

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    uint32_t At(int x, int y) const {
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        return static_cast<uint32_t>(p[0] << 16 | p[1] << 8 | p[2]);
    }
};

bool ReadPng(const fs::path& path, Image& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
    png.format = PNG_FORMAT_RGB;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.rgb.resize(PNG_IMAGE_SIZE(png));
    return png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr) != 0;
}

constexpr uint32_t kBlue = 0x000080, kRed = 0xFF0000;

TEST(PlaysceneProgram, PlaysASceneToItsEndAndWritesItsFrames) {
    const test_support::TempFolder folder("playscene");
    const fs::path& work = folder.path();
    const fs::path archive = SceneArchive(work);
    const std::string command = Quote(PLAYSCENE_PATH) + " " + Quote(archive) +
                                " WALK.ADS 1 --frames-every 1 --out " + Quote(work / "frames") +
                                " --sound-log " + Quote(work / "sounds.txt");
    const Result r = RunCommand(command, work);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    int frames = 0;
    ASSERT_EQ(std::sscanf(r.out.c_str() + r.out.find("after"), "after %d frames", &frames), 1)
        << r.out;
    // Two pages of 10 ticks at about 3 ticks a frame.
    EXPECT_GE(frames, 7);
    EXPECT_LE(frames, 10);
    // The page's sound plays once, on its first run: the first frame, 50 ms into the scene.
    EXPECT_EQ(ReadText(work / "sounds.txt"), "50 ms sound 3 7436 bytes\n");

    Image first, last;
    ASSERT_TRUE(ReadPng(work / "frames" / "frame_00001.png", first));
    char name[32];
    std::snprintf(name, sizeof name, "frame_%05d.png", frames - 1);
    ASSERT_TRUE(ReadPng(work / "frames" / name, last));
    ASSERT_EQ(first.width, 640);
    ASSERT_EQ(first.height, 480);
    EXPECT_EQ(first.At(104, 204), kRed);
    EXPECT_EQ(first.At(204, 204), kBlue);
    EXPECT_EQ(first.At(400, 50), kBlue);
    EXPECT_EQ(last.At(204, 204), kRed);
    EXPECT_EQ(last.At(104, 204), kBlue);  // erased where it stood before
    EXPECT_FALSE(fs::exists(work / "frames" / "frame_00000.png"));
}

TEST(PlaysceneProgram, ExitStatusSaysWhetherTheSceneEnded) {
    const test_support::TempFolder folder("playscene");
    const fs::path& work = folder.path();
    const fs::path archive = SceneArchive(work);
    const std::string tool = Quote(PLAYSCENE_PATH) + " ";
    struct Case {
        std::string args;
        int status;
        std::string output;
    } cases[] = {
        {Quote(archive) + " WALK.ADS 1 --ticks 5", 1, "was still busy"},
        {Quote(archive) + " WALK.ADS 2 --ticks 50", 1, "was still busy"},
        {Quote(archive) + " WALK.ADS 2", 0, "ended"},
        {Quote(archive) + " WALK.ADS 7", 2, "has no such scene"},
        {Quote(archive) + " NONE.ADS 1", 2, "cannot load NONE.ADS"},
        {Quote(work / "nowhere") + " WALK.ADS 1", 2, "is not a folder"},
        {Quote(archive) + " WALK.ADS", 2, "usage: playscene"},
        {Quote(archive) + " WALK.ADS 1 --frames-every 2", 2, "usage: playscene"},
        {Quote(archive) + " WALK.ADS 1 --ticks 0", 2, "usage: playscene"},
    };
    for (const Case& c : cases) {
        const Result r = RunCommand(tool + c.args, work);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out << r.err;
        EXPECT_NE((r.out + r.err).find(c.output), std::string::npos) << c.args << "\n"
                                                                     << r.out << r.err;
    }
}

}  // namespace
