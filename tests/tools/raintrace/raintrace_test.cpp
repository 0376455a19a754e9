// The rain tracer run as a program: the seed-0 rain against its golden trace, the grid and the
// black margins of a 1024 x 768 screen, the stream and gap lengths that each density gives, the
// coded messages' cells in the trace, and the command lines it refuses.
//
// The golden trace is tests/tools/raintrace/golden/seed0_112x84.trace. After a change that
// alters the rain on purpose, write it afresh with
//   RAINTRACE_REGENERATE=1 ctest --test-dir build -R RainTrace.GoldenSeedZero
// and look at the difference before committing it.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

struct Ended {
    int status = -1;  // -1: ended by a signal
    std::string out, err;
};

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// One painted cell of a trace line.
struct Cell {
    int x = 0, y = 0;
    bool empty = false;
    int band = -1, glyph = -1;
};

// The cells of each frame, frame 0 first; the line numbers are checked on the way.
std::vector<std::vector<Cell>> ParseTrace(const std::string& text) {
    std::vector<std::vector<Cell>> frames;
    std::stringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const std::string head = "frame " + std::to_string(frames.size()) + ":";
        EXPECT_EQ(line.compare(0, head.size(), head), 0) << line.substr(0, 40);
        std::vector<Cell> cells;
        std::stringstream words(line.substr(head.size()));
        std::string word;
        while (words >> word) {
            Cell c;
            char comma = 0;
            std::stringstream w(word);
            w >> c.x >> comma >> c.y >> comma;
            std::string rest;
            w >> rest;
            if (rest == "empty") {
                c.empty = true;
            } else {
                std::stringstream r(rest);
                r >> c.band >> comma >> c.glyph;
            }
            cells.push_back(c);
        }
        frames.push_back(std::move(cells));
    }
    return frames;
}

class RainTrace : public ::testing::Test {
  protected:
    Ended Run(const std::string& arguments) const {
        const std::string command = "cd '" + folder_.path().string() + "' && '" RAINTRACE_PATH
                                    "' " + arguments + " >out.txt 2>err.txt";
        const int status = std::system(command.c_str());
        Ended ended;
        if (status != -1 && WIFEXITED(status)) ended.status = WEXITSTATUS(status);
        ended.out = ReadText(folder_.path() / "out.txt");
        ended.err = ReadText(folder_.path() / "err.txt");
        return ended;
    }
    fs::path In(const std::string& name) const { return folder_.path() / name; }

    test_support::TempFolder folder_{"raintrace"};
};

TEST_F(RainTrace, GoldenSeedZero) {
    // Seed 0 draws 0 for ever: every column starts at once, not feeding, with a countdown of 3.
    const Ended run = Run("--seed 0 --screen 112x84 --frames 40");
    ASSERT_EQ(run.status, 0) << run.err;
    const fs::path golden = fs::path(RAINTRACE_GOLDEN_DIR) / "seed0_112x84.trace";
    if (std::getenv("RAINTRACE_REGENERATE")) {
        std::ofstream(golden, std::ios::binary) << run.out;
        GTEST_SKIP() << "wrote " << golden;
    }
    EXPECT_EQ(run.out, ReadText(golden));
    // The same run again gives the same trace.
    EXPECT_EQ(Run("--seed 0 --screen 112x84 --frames 40").out, run.out);
}

TEST_F(RainTrace, A1024By768ScreenStepsAllButTheLastColumnAndRow) {
    const Ended run = Run("--seed 4660 --screen 1024x768 --frames 300 --png last.png");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("73 x 55 cells, 72 x 54 stepped"), std::string::npos) << run.err;
    const auto frames = ParseTrace(run.out);
    ASSERT_EQ(frames.size(), 300u);
    int maxX = 0, maxY = 0;
    for (const auto& frame : frames)
        for (const Cell& c : frame) {
            maxX = std::max(maxX, c.x);
            maxY = std::max(maxY, c.y);
            ASSERT_TRUE(c.empty || (c.band >= 0 && c.band <= 4 && c.glyph >= 0 && c.glyph < 26));
        }
    EXPECT_EQ(maxX, 71);
    EXPECT_EQ(maxY, 53);

    // The picture: rain inside 1008 x 756, black in the 16 pixels right and 12 below.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, In("last.png").c_str()));
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
    ASSERT_EQ(image.width, 1024u);
    ASSERT_EQ(image.height, 768u);
    long inside = 0, outside = 0;
    for (unsigned y = 0; y < 768; ++y)
        for (unsigned x = 0; x < 1024; ++x) {
            const png_byte* p = &pixels[(size_t(y) * 1024 + x) * 3];
            const bool lit = p[0] || p[1] || p[2];
            (x >= 1008 || y >= 756 ? outside : inside) += lit;
        }
    EXPECT_EQ(outside, 0);
    EXPECT_GT(inside, 20000);
}

// Stream and gap lengths read from the top row of each column: a stream starts when a glyph
// enters the empty top cell (painted at level 3, or under the highlight band) and ends when the
// top cell first fades to level 2 (or is seen at level 1 a frame after a fade the highlight
// band hid). The first interval of each column comes from its starting countdown and is left out.
struct Lengths {
    std::vector<int> streams, gaps;
};

Lengths MeasureLengths(const std::vector<std::vector<Cell>>& frames) {
    Lengths out;
    struct Column {
        bool empty = true;   // the top cell as last painted
        int lastStart = -1;  // frames
        int lastFade = -1;
        int intervals = 0;
        int lastBand = -1;
    };
    std::map<int, Column> columns;
    for (int f = 0; f < static_cast<int>(frames.size()); ++f)
        for (const Cell& c : frames[size_t(f)]) {
            if (c.y != 0) continue;
            Column& col = columns[c.x];
            if (c.empty) {
                col.empty = true;
                col.lastBand = -1;
                continue;
            }
            if (col.empty && (c.band == 3 || c.band == 4)) {
                if (col.lastFade >= 0 && col.intervals++ > 0) out.gaps.push_back(f - col.lastFade);
                col.lastStart = f;
            } else if (c.band == 2 || (c.band == 1 && col.lastFade != f - 1)) {
                const int fade = c.band == 2 ? f : f - 1;
                if (col.lastStart >= 0 && col.intervals++ > 0)
                    out.streams.push_back(fade - col.lastStart);
                col.lastFade = fade;
            }
            col.empty = false;
            col.lastBand = c.band;
        }
    return out;
}

TEST_F(RainTrace, EachDensityGivesItsStreamAndGapLengths) {
    struct Case {
        int density, shortestStream, longestStream, shortestGap, longestGap;
    } cases[] = {{50, 5, 79, 10, 10}, {5, 5, 11, 10, 55}, {32, 5, 52, 10, 28}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.density);
        // Short columns keep the trace small; only the top row is read.
        const Ended run = Run("--seed 2024 --screen 1120x56 --frames 6000 --density " +
                              std::to_string(c.density));
        ASSERT_EQ(run.status, 0) << run.err;
        const Lengths lengths = MeasureLengths(ParseTrace(run.out));
        ASSERT_GT(lengths.streams.size(), 1000u);
        ASSERT_GT(lengths.gaps.size(), 1000u);
        const auto [streamLow, streamHigh] =
            std::minmax_element(lengths.streams.begin(), lengths.streams.end());
        const auto [gapLow, gapHigh] = std::minmax_element(lengths.gaps.begin(), lengths.gaps.end());
        EXPECT_EQ(*streamLow, c.shortestStream);
        EXPECT_EQ(*streamHigh, c.longestStream);
        EXPECT_EQ(*gapLow, c.shortestGap);
        EXPECT_EQ(*gapHigh, c.longestGap);
    }
}

TEST_F(RainTrace, MessageGlyphsFollowTheRainInTheirFrames) {
    std::ofstream(In("messages.txt")) << "SEA\n\nWIND\r\n";
    const Ended run = Run("--seed 99 --screen 640x480 --frames 450 --messages messages.txt");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto frames = ParseTrace(run.out);
    ASSERT_EQ(frames.size(), 450u);
    // The rain lists its cells column by column; the overlay's come after them, in its own
    // column order, all in the highlight band.
    auto overlayCells = [](const std::vector<Cell>& frame) {
        size_t start = frame.size();
        for (size_t i = frame.size(); i-- > 1;)
            if (frame[i - 1].x > frame[i].x) {
                start = i;
                break;
            }
        return std::vector<Cell>(frame.begin() + long(start), frame.end());
    };
    // Speed 150: the first message is rendered in frame 199, revealed through frame 398, drawn
    // unchanged in frame 399 and cleared in frame 400.
    for (int f : {10, 198, 400, 420}) EXPECT_LE(overlayCells(frames[size_t(f)]).size(), 1u) << f;
    size_t previous = 0;
    for (int f : {230, 300, 398}) {
        const std::vector<Cell> cells = overlayCells(frames[size_t(f)]);
        EXPECT_GT(cells.size(), previous) << f;  // more of the message shows as the reveal goes on
        previous = cells.size();
        for (const Cell& c : cells) {
            EXPECT_EQ(c.band, 4);
            EXPECT_LT(c.y, 20);  // a 12-point line near the top
        }
    }
    EXPECT_GT(previous, 60u);
    EXPECT_EQ(overlayCells(frames[399]).size(), previous);
}

TEST_F(RainTrace, BadArgumentsExitTwoWithAMessage) {
    std::ofstream many(In("many.txt"));
    for (int i = 0; i < 17; ++i) many << "LINE " << i << "\n";
    many.close();
    fs::create_directory(In("folder"));
    const char* bad[] = {
        "",
        "--screen 640x480",
        "--seed 1",
        "--seed 65536 --screen 640x480",
        "--seed -1 --screen 640x480",
        "--seed 12a --screen 640x480",
        "--seed 1 --screen 0x480",
        "--seed 1 --screen 640x",
        "--seed 1 --screen 640x480x2",
        "--seed 1 --screen 9000x480",
        "--seed 1 --screen 640x480 --density 4",
        "--seed 1 --screen 640x480 --density 51",
        "--seed 1 --screen 640x480 --frames 0",
        "--seed 1 --screen 640x480 --frames",
        "--seed 1 --screen 640x480 --colour green",
        "--seed 1 --screen 640x480 --messages missing.txt",
        "--seed 1 --screen 640x480 --messages folder",
        "--seed 1 --screen 640x480 --messages many.txt",
    };
    for (const char* arguments : bad) {
        SCOPED_TRACE(arguments);
        const Ended run = Run(arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(run.out.empty());
        EXPECT_EQ(run.err.rfind("raintrace: ", 0), 0u) << run.err;
    }
    // A picture that cannot be written: the trace stands, the status says so.
    const Ended unwritable = Run("--seed 1 --screen 64x64 --frames 2 --png folder");
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_EQ(ParseTrace(unwritable.out).size(), 2u);
}

}  // namespace
