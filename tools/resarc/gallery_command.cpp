// resarc gallery: every screen and every sprite sheet of an archive on one labelled contact sheet,
// so that a whole pack can be looked over at once.
#include <winapi.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/graphics/graphics.h"
#include "tools/archive_tools/archive_writer.h"
#include "tools/resarc/commands.h"
#include "tools/resarc/picture_output.h"
#include "tools/tool_io/tool_io.h"

namespace resarc {

namespace {

// Printed by --help and handed to UsageError with each usage mistake.
constexpr char kUsage[] =
    "usage: resarc gallery DIR OUT.png [--palette PAL]\n"
    "Draws every screen and every sprite sheet of the archive in DIR with the engine's own\n"
    "decoders onto one contact sheet and writes it as a PNG: the screens two to a row at their\n"
    "own size (at most 640 x 480), then each sheet with its sprites numbered on a grey\n"
    "checkerboard, everything labelled with its member name. Colours come from the palette\n"
    "member PAL, else from PAKKMAIN.PAL when the archive has one, else from the built-in 16\n"
    "colours. Members that are neither screens nor sheets are named at the foot. A member that\n"
    "cannot be read or drawn is named on the sheet and on standard error, and makes the exit\n"
    "status 1.\n";

constexpr char kMainPalette[] = "PAKKMAIN.PAL";
constexpr int kPad = 8;
constexpr int kScreensPerRow = 2;
// Two scene-wide columns with a gap left, between and right: at a scene width of 640 this is 2 *
// 640 + 3 * 8 = 1304 pixels.
constexpr int kWidth = kScreensPerRow * kSceneWidth + (kScreensPerRow + 1) * kPad;
constexpr int kTitleHeight = 14;  // a label line of the 8-pixel font and its spacing
constexpr uint32_t kSectionColor = 0x30363C;
constexpr uint32_t kFaultColor = 0xFF8080;

// One member on its way through the command: RunGallery fills in name, kind and size, LayOut adds
// the position and the cells, and DrawEntries draws from them. Other and Missing members get no
// position, as they are named at the foot instead.
struct Entry {
    std::string name;
    MemberKind kind = MemberKind::Other;
    int width = 0, height = 0;  // a screen's own size
    SheetLayout layout;         // a sheet's cells
    // Cleared by LayOut when a sheet does not load and by DrawEntries when a screen or sheet fails
    // there. Other members keep it true, so they never get the fault label.
    bool drawable = true;
    int x = 0, y = 0;  // where its label goes
};

// The background mode is transparent so that the text leaves the canvas or section colour around
// its letters as it is.
void Label(HDC dc, int x, int y, const std::string& text, uint32_t color = kLabelColor) {
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, Ref(color));
    TextOutA(dc, x, y, text.c_str(), static_cast<int>(text.size()));
}

// Lays out every entry from the top; returns the height of the whole sheet. Loads each sprite
// sheet once to learn its sprites' sizes.
int LayOut(std::vector<Entry>& entries, int* otherLine) {
    // y is the top of the current row and rowBottom the lowest point any screen in it needs. Three
    // screens of 640 x 350 show the steps: the first two go to y = 8 at x = 8 and x = 656,
    // rowBottom becomes 8 + 14 + 350 + 8 = 380, and the third starts the next row at y = 380.
    int y = kPad, column = 0, rowBottom = y;
    for (Entry& e : entries) {
        if (e.kind != MemberKind::Screen) continue;
        // The same clamp as in DrawEntries, so the room kept here matches the area copied there. A
        // height of 0 still takes one pixel row.
        const int h = std::clamp(e.height, 1, kSceneHeight);
        e.x = kPad + column * (kSceneWidth + kPad);
        e.y = y;
        rowBottom = std::max(rowBottom, y + kTitleHeight + h + kPad);
        if (++column == kScreensPerRow) {
            column = 0;
            y = rowBottom;
        }
    }
    // A last row that is not full has not moved y yet; without this the first sheet would be laid
    // over it.
    if (column != 0) y = rowBottom;
    // Sheets come in a second pass, so they all stand below the screens whatever the order of the
    // names.
    for (Entry& e : entries) {
        if (e.kind != MemberKind::Sheet) continue;
        e.x = kPad;
        e.y = y;
        SpriteSheet* sheet = SheetLoad(e.name.c_str(), false);
        if (!sheet) {
            e.drawable = false;
            // A sheet that does not load still gets a title line, where DrawEntries puts the fault
            // label.
            y += kTitleHeight + kPad;
            continue;
        }
        e.layout = LayOutSheet(sheet, kWidth - 2 * kPad);
        // Only the cell rectangles are kept. DrawEntries loads the sheet again, so no more than
        // one sheet is held at a time.
        SheetRelease(sheet);
        y += kTitleHeight + e.layout.height + kPad;
    }
    *otherLine = y;
    // Two title lines are kept at the foot, one for the other members and one for the unreadable
    // ones, even when both stay empty.
    return y + 2 * kTitleHeight + kPad;
}

// Draws the entries; false when one of them could not be drawn.
bool DrawEntries(HDC dc, std::vector<Entry>& entries, int otherLine) {
    bool all = true;
    std::string others, unreadable;
    for (Entry& e : entries) {
        if (e.kind == MemberKind::Screen) {
            // Draw is state shared with the engine, so target and source are set before each
            // ScreenLoad rather than relied on from the entry before.
            Draw.target = Surface::Composite;
            Draw.source = Surface::Composite;
            const int w = std::clamp(e.width, 1, kSceneWidth);
            const int h = std::clamp(e.height, 1, kSceneHeight);
            // The composite surface is reused for every screen. Clearing it first keeps the
            // previous picture from showing wherever this one leaves pixels unpainted.
            FillArea(SurfaceDC(Surface::Composite), 0, 0, kSceneWidth, kSceneHeight, kCanvasColor);
            e.drawable = ScreenLoad(e.name.c_str()) == 1;
            if (e.drawable) {
                BitBlt(dc, e.x, e.y + kTitleHeight, w, h, SurfaceDC(Surface::Composite), 0, 0,
                       SRCCOPY);
                // The label gives the size from the member, which can be larger than the clamped
                // area that was copied.
                Label(dc, e.x, e.y + 2,
                      e.name + "  screen " + std::to_string(e.width) + " x " +
                          std::to_string(e.height));
            }
        } else if (e.kind == MemberKind::Sheet && e.drawable) {
            SpriteSheet* sheet = SheetLoad(e.name.c_str(), false);
            // The sheet loaded during layout, but this second load can still fail; the entry then
            // falls through to the fault label below.
            e.drawable = sheet != nullptr;
            if (sheet) {
                const int count = SheetCount(sheet);
                // The band runs the full width of the canvas but stops short of the closing kPad,
                // so a strip of canvas colour separates one sheet from the next.
                FillArea(dc, 0, e.y, kWidth, kTitleHeight + e.layout.height, kSectionColor);
                Label(dc, e.x, e.y + 3,
                      e.name + "  sheet of " + std::to_string(count) + " sprite" +
                          (count == 1 ? "" : "s"));
                DrawSheetCells(dc, e.x, e.y + kTitleHeight, sheet, e.layout, false);
                SheetRelease(sheet);
            }
        } else if (e.kind == MemberKind::Other) {
            others += (others.empty() ? "" : ", ") + e.name;
        } else if (e.kind == MemberKind::Missing) {
            // Listed in the index, yet the engine cannot open it: a fault of the archive.
            unreadable += (unreadable.empty() ? "" : ", ") + e.name;
            std::fprintf(stderr, "resarc gallery: cannot read %s\n", e.name.c_str());
            all = false;
            // A Missing entry has no position of its own, so it must not reach the label code
            // below, which would write at (0, 0).
            continue;
        }
        // Reached by screens that failed just now and by sheets that failed here or already in
        // LayOut. The title line was reserved in either case, so the label covers no other entry.
        if (!e.drawable) {
            Label(dc, e.x, e.y + 2, e.name + "  cannot be drawn", kFaultColor);
            std::fprintf(stderr, "resarc gallery: cannot draw %s\n", e.name.c_str());
            all = false;
        }
    }
    // The two foot lines stand at fixed offsets, 2 and 16 pixels below otherLine, so the second
    // does not move up when the first is empty.
    if (!others.empty()) Label(dc, kPad, otherLine + 2, "also in the archive: " + others);
    if (!unreadable.empty())
        Label(dc, kPad, otherLine + kTitleHeight + 2, "cannot be read: " + unreadable, kFaultColor);
    return all;
}

}  // namespace

// Works in stages: read the arguments, list the archive, move into its folder, classify the
// members, lay them out, draw and write. The folder, the surfaces and the palette are
// process-wide, so once the surfaces are open, failures are kept in status and control runs on to
// the clean-up instead of returning.
int RunGallery(int argc, char** argv) {
    if (WantsHelp(argc, argv)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    std::vector<std::string> positional;
    std::string palette;
    // argv[0] is the command name, because main passes its arguments on shifted by one.
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--palette") == 0) {
            if (i + 1 >= argc)
                return UsageError("gallery", "--palette needs a member name", kUsage);
            palette = argv[++i];
        } else if (argv[i][0] == '-' && argv[i][1] != 0) {
            // A lone "-" does not count as an option and is taken as a positional argument.
            return UsageError("gallery", std::string("unknown option ") + argv[i], kUsage);
        } else {
            positional.push_back(argv[i]);
        }
    }
    if (positional.size() != 2)
        return UsageError("gallery", "expected a folder and an output file", kUsage);
    archive_tools::ArchiveListing listing;
    std::string error;
    if (!archive_tools::ReadArchive(positional[0], &listing, &error)) return Fail("gallery", error);
    std::vector<std::string> names;
    for (const archive_tools::ArchiveEntry& entry : listing.entries) names.push_back(entry.name);
    // The sort fixes the order of the entries on the sheet, independent of their order in the
    // archive.
    std::sort(names.begin(), names.end());
    // The default is taken only when the listing has that exact name, so an archive without it is
    // no error, while a palette named with --palette must load.
    if (palette.empty() && std::find(names.begin(), names.end(), kMainPalette) != names.end())
        palette = kMainPalette;

    // The output path is taken before the folder changes, so a relative path means what it says.
    std::error_code ec;
    const std::filesystem::path outPath = std::filesystem::absolute(positional[1], ec);
    const std::filesystem::path previous = std::filesystem::current_path(ec);
    // The engine's loaders are given bare member names and look in the current folder, so the
    // process has to stand in DIR while they run.
    std::filesystem::current_path(positional[0], ec);
    if (ec) return Fail("gallery", tool_io::FileError(positional[0], ec.message()));

    int status = 0;
    if (!SurfacesOpen(2)) {
        status = Fail("gallery", "cannot make the drawing surfaces");
    } else {
        SetFlipEnabled(true);
        if (!palette.empty()) {
            Palette* p = PaletteLoad(palette.c_str());
            if (!p) status = Fail("gallery", "cannot load the palette " + palette);
            PaletteApply(p);
        }
        std::vector<Entry> entries;
        for (const std::string& name : names) {
            Entry e;
            e.name = name;
            // Width and height are written for screens only; for the other kinds they stay 0.
            e.kind = KindOf(name.c_str(), &e.width, &e.height);
            entries.push_back(e);
        }
        int otherLine = 0;
        // After a palette failure nothing is laid out or drawn: the height is 0, canvas and dc
        // stay null, and the steps below are skipped.
        const int height = status == 0 ? LayOut(entries, &otherLine) : 0;
        HBITMAP canvas = status == 0 ? CreateBitmap(kWidth, height, 1, 32, nullptr) : nullptr;
        HDC dc = canvas ? CreateCompatibleDC(nullptr) : nullptr;
        if (status == 0 && !dc) status = Fail("gallery", "no memory for the contact sheet");
        if (dc) {
            HGDIOBJ before = SelectObject(dc, canvas);
            FillArea(dc, 0, 0, kWidth, height, kCanvasColor);
            const bool all = DrawEntries(dc, entries, otherLine);
            // The picture is written even when some entries failed, since their faults are
            // labelled on it. A failed write takes precedence over that result.
            if (!WriteArea(dc, 0, 0, kWidth, height, outPath.string(), &error))
                status = Fail("gallery", error);
            else if (!all)
                status = 1;
            // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back
            // before the DC and then the canvas are deleted.
            SelectObject(dc, before);
            DeleteDC(dc);
        }
        if (canvas) DeleteObject(canvas);
        if (status == 0 || dc) {
            int screens = 0, sheets = 0;
            for (const Entry& e : entries) {
                // A comparison adds 1 when true and 0 when false.
                screens += e.kind == MemberKind::Screen;
                sheets += e.kind == MemberKind::Sheet;
            }
            if (status == 0)
                std::printf("%s: %d screen%s and %d sheet%s\n", positional[1].c_str(), screens,
                            screens == 1 ? "" : "s", sheets, sheets == 1 ? "" : "s");
        }
        SurfacesClose();
        PaletteReset();
    }
    // Puts back the folder the process started in, whether or not the drawing succeeded.
    std::filesystem::current_path(previous, ec);
    return status;
}

}  // namespace resarc
