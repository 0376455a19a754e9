// raintrace: runs glimra's rain, and its coded messages when given some, on the headless device
// from a chosen random state, and prints the cells each frame paints.
//   raintrace --seed S --screen WxH [--density D] [--messages FILE] [--frames N] [--png FILE]
// Exit status: 0 done, 1 the picture could not be written, 2 bad input.
#include <winapi.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/resources.h"
#include "rain/messages.h"
#include "rain/rain_columns.h"
#include "rain/rain_draw.h"
#include "rain/rain_random.h"
#include "rain/settings_store.h"
#include "tools/raintrace/stand_in_sheet.h"
#include "tools/tool_io/tool_io.h"

namespace {

namespace hl = platform::headless;

// Printed to standard output for --help, and appended to the error text when an option is unknown,
// lacks its value or is missing.
constexpr const char* kUsage =
    "usage: raintrace --seed S --screen WxH [--density D] [--messages FILE] [--frames N]\n"
    "                 [--png FILE]\n"
    "Runs the rain on a headless screen of W x H pixels, the random state S (0 to 65535) before\n"
    "its first draw, with the default settings and no stored ones, and prints one line per\n"
    "frame: \"frame N:\" and the cells painted in drawing order, each x,y,band,glyph (band 0 to\n"
    "3 by brightness, 4 the highlight band) or x,y,empty for a cell painted black. The coded\n"
    "messages' glyphs follow the rain's cells of their frame, as x,y,4,glyph.\n"
    "  --density D     stream and gap lengths, 5 to 50 (default 32)\n"
    "  --messages FILE one coded message per line (at most 16; longer lines are cut to 63\n"
    "                  characters, empty lines skipped)\n"
    "  --frames N      frames to run, 1 to 1000000 (default 100)\n"
    "  --png FILE      writes the screen after the last frame\n"
    "Exit status: 0 done, 1 the picture could not be written, 2 bad input.\n";

// These bounds are also spelled out as plain digits in the usage text and in the messages of
// ParseArguments, so a change here needs those strings changed with it.
constexpr int kMaxScreen = 8192;
constexpr int kMaxFrames = 1000000;
constexpr int kDefaultFrames = 100;

struct Options {
    // Minus one means "not given": ParseNumber accepts only 0 to 65535 for the seed, so a negative
    // value can only be this default.
    long seed = -1;
    int width = 0, height = 0;
    int density = 32;
    int frames = kDefaultFrames;
    // An empty string means no message list or no picture.
    std::string messages, png;
};

// Returns the status for bad input, so that a caller can report and leave in one statement.
int Fail(const std::string& message) {
    std::fprintf(stderr, "raintrace: %s\n", message.c_str());
    return 2;
}

// A whole decimal number from lowest to highest, nothing else.
bool ParseNumber(const char* text, long lowest, long highest, long* out) {
    // strtol would skip leading blanks and take a sign, so the first character has to be a digit:
    // " 5", "+5", "-5" and the empty string are all refused here.
    if (!text || *text < '0' || *text > '9') return false;
    // strtol sets errno when the number overflows but does not clear it on success, so an old
    // value would look like a failure.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // The end check refuses trailing text such as "12a". The result is stored only after every
    // check, so a failed call leaves *out as it was.
    if (errno != 0 || *end != '\0' || value < lowest || value > highest) return false;
    *out = value;
    return true;
}

// Splits at the first 'x' and lets ParseNumber judge both halves: "800x600" gives 800 and 600,
// while "800x600x2" leaves "600x2" for the height and is refused. Neither output changes unless
// both halves are good.
bool ParseScreen(const char* text, int* width, int* height) {
    const char* x = text ? std::strchr(text, 'x') : nullptr;
    if (!x) return false;
    // The width is copied because ParseNumber wants the string to end after the digits; the height
    // already ends with the argument itself.
    const std::string w(text, x);
    long wv = 0, hv = 0;
    if (!ParseNumber(w.c_str(), 1, kMaxScreen, &wv) || !ParseNumber(x + 1, 1, kMaxScreen, &hv))
        return false;
    *width = static_cast<int>(wv);
    *height = static_cast<int>(hv);
    return true;
}

// Returns -1 when the run should go on, otherwise the exit status: 0 after the help text, 2 after
// an error. Arguments are taken from left to right, so a repeated option overrides the earlier one
// and an error before --help wins over it.
int ParseArguments(int argc, char** argv, Options* o) {
    bool screenGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (flag == "--help" || flag == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // Past the help flags every option takes a value, so this test comes before the name is
        // looked up. An unknown option in last place is therefore reported as needing a value.
        if (i + 1 >= argc) return Fail(flag + " needs a value\n" + kUsage);
        const char* value = argv[++i];
        long number = 0;
        if (flag == "--seed") {
            if (!ParseNumber(value, 0, 65535, &number))
                return Fail("--seed takes a number from 0 to 65535, not \"" + std::string(value) +
                            "\"");
            o->seed = number;
        } else if (flag == "--screen") {
            if (!ParseScreen(value, &o->width, &o->height))
                return Fail("--screen takes WxH, each 1 to 8192, not \"" + std::string(value) +
                            "\"");
            screenGiven = true;
        } else if (flag == "--density") {
            if (!ParseNumber(value, 5, 50, &number))
                return Fail("--density takes a number from 5 to 50, not \"" + std::string(value) +
                            "\"");
            o->density = static_cast<int>(number);
        } else if (flag == "--frames") {
            if (!ParseNumber(value, 1, kMaxFrames, &number))
                return Fail("--frames takes a number from 1 to 1000000, not \"" +
                            std::string(value) + "\"");
            o->frames = static_cast<int>(number);
        } else if (flag == "--messages") {
            o->messages = value;
        } else if (flag == "--png") {
            // An empty name has to be refused, because RainTraceMain reads an empty png as "no
            // picture wanted".
            if (!*value) return Fail("--png needs a file name");
            o->png = value;
        } else {
            return Fail("unknown option \"" + flag + "\"\n" + kUsage);
        }
    }
    if (o->seed < 0) return Fail(std::string("--seed is missing\n") + kUsage);
    if (!screenGiven) return Fail(std::string("--screen is missing\n") + kUsage);
    return -1;
}

// Reads the message list into the settings, as the settings store holds it.
bool ReadMessages(const std::string& path, std::string* error) {
    std::vector<uint8_t> data;
    if (!tool_io::ReadWholeFile(path, &data, error, 1 << 20)) return false;
    // Starts the list afresh. An error further down leaves the messages stored so far in place,
    // and the caller then ends the run.
    RainSettings.messageCount = 0;
    size_t start = 0;
    while (start < data.size()) {
        // A last line without a newline ends at the end of the data; start then moves past the
        // size and the loop stops.
        size_t end = start;
        while (end < data.size() && data[end] != '\n') ++end;
        size_t length = end - start;
        // Drops the carriage return of a CR LF line end. A line holding nothing else becomes empty
        // and is skipped like any blank line.
        if (length > 0 && data[start + length - 1] == '\r') --length;
        if (length > 0) {
            // The slots hold zero-terminated strings, so a NUL inside a line would silently cut
            // the message short.
            if (std::memchr(data.data() + start, 0, length)) {
                *error = tool_io::FileError(path, "holds a NUL byte");
                return false;
            }
            // Tested only when a non-empty line arrives, so blank lines after the last permitted
            // message do no harm.
            if (RainSettings.messageCount == kMaxMessages) {
                *error = tool_io::FileError(path, "holds more than 16 messages");
                return false;
            }
            char* slot = RainSettings.messages[RainSettings.messageCount++];
            // One byte of the slot is kept back for the terminator.
            const size_t kept = length < kMessageSlot - 1 ? length : kMessageSlot - 1;
            std::memcpy(slot, data.data() + start, kept);
            slot[kept] = '\0';
        }
        start = end + 1;
    }
    return true;
}

// The line of the frame being painted.
std::string g_line;

// Adds one painted cell to g_line. Both the rain cells from PaintAndList and the message glyphs
// from the cellDrawn hook come through here, which keeps their format the same.
void Append(int column, int row, int band, int glyph) {
    char cell[40];
    std::snprintf(cell, sizeof cell, " %d,%d,%d,%d", column, row, band, glyph);
    g_line += cell;
}

// Carries the screen's device context through the untyped context pointer that StepRainFrame hands
// to PaintAndList.
struct PaintContext {
    HDC dc;
};

// Paints a cell as the saver does (a tile copy, or an opaque empty text for black) and lists it.
void PaintAndList(void* context, const RainCell& cell) {
    HDC dc = static_cast<PaintContext*>(context)->dc;
    const int x = cell.column * cellWidth, y = cell.row * cellHeight;
    if (cell.empty) {
        // With ETO_OPAQUE the text call fills this box with the background colour, which the frame
        // loop sets to black; the zero-length string draws no glyph over it.
        RECT box{x, y, x + cellWidth, y + cellHeight};
        ExtTextOutA(dc, x, y, ETO_OPAQUE, &box, "", 0, nullptr);
        char text[32];
        std::snprintf(text, sizeof text, " %d,%d,empty", cell.column, cell.row);
        g_line += text;
        return;
    }
    // The sheet has one column per glyph and one row per band. With 14 x 14 cells, glyph 3 of band
    // 2 is copied from x 42, y 28.
    BitBlt(dc, x, y, cellWidth, cellHeight, RainDraw.glyphSurface, cell.glyph * cellWidth,
           cell.band * cellHeight, SRCCOPY);
    Append(cell.column, cell.row, cell.band, cell.glyph);
}

int RainTraceMain(int argc, char** argv) {
    Options o;
    const int parsed = ParseArguments(argc, argv, &o);
    if (parsed >= 0) return parsed;

    ResetRainSettings();
    // Has to follow ResetRainSettings, since the density and the message list are laid over the
    // defaults.
    RainSettings.density = o.density;
    if (!o.messages.empty()) {
        std::string error;
        if (!ReadMessages(o.messages, &error)) return Fail(error);
    }

    // The program's sheet when it is built in, otherwise the stand-in.
    static std::vector<unsigned char> standIn;
    // Static, as is the pixel data, because the table points to the entry and the entry to the
    // bytes: they must outlive this block.
    static platform::ResourceEntry entry{};
    static platform::ResourceTable table{};
    if (!FindResourceA(nullptr, MAKEINTRESOURCEA(kGlyphSheetResource), RT_BITMAP)) {
        standIn = MakeStandInSheet();
        entry = {{2, nullptr},
                 {kGlyphSheetResource, nullptr},
                 standIn.data(),
                 static_cast<uint32_t>(standIn.size())};
        table = {"raintrace stand-in sheet", &entry, 1, nullptr, 0};
        // Registered before LoadGlyphSheet runs, so that the sheet can be found under the same
        // type and number as the built-in one.
        platform::RegisterResourceTable(&table);
    }

    hl::Start({.width = o.width, .height = o.height, .programName = "raintrace"});
    HDC screen = GetDC(nullptr);
    HDC glyphSurface = CreateCompatibleDC(screen);
    LoadGlyphSheet(screen);
    // PaintAndList copies its tiles from this device context, so the bitmap stays selected for the
    // whole run. The previous one is kept to be put back before the clean-up.
    HGDIOBJ previousBitmap = SelectObject(glyphSurface, RainDraw.glyphBitmap);
    RainDraw.glyphSurface = glyphSurface;
    CreateMessageCanvas();
    ResetMessageState();
    // Message glyphs are listed in the highlight band. The hook needs no context, since the line
    // being built is global.
    Messages.cellDrawn = [](int column, int row, int glyph) {
        Append(column, row, kHighlightBand, glyph);
    };

    // The grid as a full-screen window has it: made at creation, then sized once.
    SeedRainRandom(static_cast<uint16_t>(o.seed));
    // The extra row covers the strip left by the division: with 14-pixel cells a height of 600
    // gives 42 whole rows, or 588 pixels, and row 43 takes the remaining 12.
    ResetRainGrid(o.width / cellWidth, o.height / cellHeight + 1, o.density);
    InitRainColumns();
    ResizeRain(o.width, o.height);
    // Goes to standard error so that standard output holds nothing but frame lines.
    std::fprintf(stderr, "raintrace: %d x %d cells, %d x %d stepped\n", Rain.totalColumns,
                 Rain.totalRows, Rain.visibleColumns, Rain.visibleRows);

    // One frame per timer period of the default decode speed, so that the tick count that
    // seeds the sparkles is the one the saver would see.
    const uint64_t period = static_cast<uint64_t>(RainSettings.decodeSpeed) * 10;
    PaintContext context{screen};
    for (int frame = 0; frame < o.frames; ++frame) {
        // The clock moves before the step, so frame 0 is painted one period after the start.
        hl::Advance(period);
        g_line = "frame " + std::to_string(frame) + ":";
        SelectPalette(screen, RainDraw.palette, FALSE);
        RealizePalette(screen);
        // The black that PaintAndList relies on for empty cells.
        SetBkColor(screen, RGB(0, 0, 0));
        // The rain is stepped before the messages, which puts the message glyphs after the rain's
        // cells in the line, as the usage text promises.
        StepRainFrame(PaintAndList, &context);
        AdvanceMessages(screen);
        g_line += '\n';
        std::fwrite(g_line.data(), 1, g_line.size(), stdout);
    }
    std::fflush(stdout);

    int status = 0;
    // The picture is taken while the screen still exists. A failure only sets the status, so the
    // clean-up below runs either way.
    if (!o.png.empty() && !hl::CaptureScreen(o.png.c_str())) {
        std::fprintf(stderr, "raintrace: %s\n",
                     tool_io::FileError(o.png, "the picture could not be written").c_str());
        status = 1;
    }
    Messages.cellDrawn = nullptr;
    DestroyMessageCanvas();
    // GDI does not delete a bitmap that is still selected into a device context, so the old one
    // goes back first.
    SelectObject(glyphSurface, previousBitmap);
    DeleteDC(glyphSurface);
    DeleteObject(RainDraw.glyphBitmap);
    DeleteObject(RainDraw.palette);
    // Clears the shared drawing state, which would otherwise keep handles that have just been
    // deleted.
    RainDraw = RainDrawState{};
    ReleaseDC(nullptr, screen);
    hl::Stop();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    return tool_io::RunGuarded("raintrace", RainTraceMain, argc, argv);
}
