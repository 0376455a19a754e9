// resarc render: a screen as the engine shows it, or a sprite sheet as a contact sheet, to PNG.
#include <winapi.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/archive/resource_stream.h"
#include "engine/base/bytes.h"
#include "engine/graphics/graphics.h"
#include "tools/archive_tools/archive_writer.h"
#include "tools/resarc/commands.h"
#include "tools/resarc/picture_output.h"
#include "tools/tool_io/tool_io.h"

namespace resarc {

namespace {

constexpr char kUsage[] =
    "usage: resarc render DIR NAME OUT.png [--palette PAL] [--mirror]\n"
    "Draws the member NAME of the archive in DIR (or a loose file of that name there) with the\n"
    "engine's own decoders and writes it as a PNG:\n"
    "  a screen as it appears on the scene, at its own size (at most 640 x 480);\n"
    "  a sprite sheet as a contact sheet: every sprite numbered, on a grey checkerboard so that\n"
    "  its transparent pixels show.\n"
    "Colours come from the palette member PAL when given, else from the built-in 16 colours.\n"
    "--mirror draws the sprites mirrored left to right, through their ready-made mirrored "
    "copies.\n";

// A minimum only: LayOutSheet widens the canvas when a sprite with its padding needs more.
constexpr int kMinCanvasWidth = 640;

// Why the engine could not use the member or loose file name of the current folder: a loose file
// of that name that is not a readable file, or a fault of the archive that stands in the way of
// that member. Empty when neither is found (the member is missing, or its content is the fault).
std::string WhyUnusable(const std::string& dir, const std::string& name) {
    std::error_code ec;
    // Loose files are looked at before the archive, first under the name as typed and then in
    // upper case. The first spelling that exists decides the answer.
    for (const std::string& spelling : {name, bytes::AsciiUpper(name)}) {
        const std::filesystem::path loose = std::filesystem::path(dir) / spelling;
        // symlink_status looks at the link itself, so a link whose target is gone still counts as
        // present and reaches the check below, which can then name it as the reason.
        if (!std::filesystem::exists(std::filesystem::symlink_status(loose, ec))) continue;
        std::string error;
        return tool_io::CheckRegularFile(loose, &error) ? std::string() : error;
    }
    // Without an index there is no archive to blame, and the caller's own message is used.
    if (!archive_tools::HasIndex(dir)) return "";
    archive_tools::ArchiveListing listing;
    std::string error;
    return archive_tools::FindMember(dir, name, &listing, &error) ? std::string() : error;
}

// Draws on the composite surface and writes the PNG straight from it, with no canvas of its own.
// Expects the surfaces to be open and the palette to be applied.
int RenderScreen(const char* name, int width, int height, const std::string& out) {
    Draw.target = Surface::Composite;
    Draw.source = Surface::Composite;
    if (ScreenLoad(name) != 1) return Fail("render", std::string("cannot draw the screen ") + name);
    // Keeps the copied area within the surface and at least one pixel each way: a declared width
    // of 800 is cut to the scene width, and 0 becomes 1. The line printed at the end still gives
    // the declared size.
    int w = std::clamp(width, 1, kSceneWidth), h = std::clamp(height, 1, kSceneHeight);
    std::string error;
    if (!WriteArea(SurfaceDC(Surface::Composite), 0, 0, w, h, out, &error))
        return Fail("render", error);
    std::printf("%s: screen %d x %d\n", name, width, height);
    return 0;
}

// Loads the sheet, lays it out, draws it on a canvas of exactly the layout's size and writes that.
// The sheet, the canvas and the DC belong to this function, and each way out after the load
// releases what exists by then.
int RenderSheet(const char* name, bool mirror, const std::string& out) {
    SetFlipEnabled(true);
    // The mirror flag goes both to the load and to DrawSheetCells, and the two must agree, because
    // mirrored drawing uses copies made beforehand.
    SpriteSheet* sheet = SheetLoad(name, mirror);
    if (!sheet) return Fail("render", std::string("cannot load the sprite sheet ") + name);
    const int count = SheetCount(sheet);
    const SheetLayout layout = LayOutSheet(sheet, kMinCanvasWidth);

    HBITMAP canvas = CreateBitmap(layout.width, layout.height, 1, 32, nullptr);
    HDC dc = canvas ? CreateCompatibleDC(nullptr) : nullptr;
    if (!dc) {
        // The DC can fail after the bitmap was made, so the bitmap is deleted here when there is
        // one.
        if (canvas) DeleteObject(canvas);
        SheetRelease(sheet);
        return Fail("render", "no memory for the contact sheet");
    }
    HGDIOBJ previous = SelectObject(dc, canvas);
    FillArea(dc, 0, 0, layout.width, layout.height, kCanvasColor);
    DrawSheetCells(dc, 0, 0, sheet, layout, mirror);
    std::string error;
    // The result is kept and reported after the clean-up, so a failed write releases the same
    // objects as a good one.
    bool written = WriteArea(dc, 0, 0, layout.width, layout.height, out, &error);
    // The canvas must leave the DC before either is deleted, since GDI does not delete a selected
    // bitmap.
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(canvas);
    SheetRelease(sheet);
    if (!written) return Fail("render", error);
    std::printf("%s: sheet of %d sprite%s\n", name, count, count == 1 ? "" : "s");
    return 0;
}

}  // namespace

// Reads the arguments, moves into DIR, opens the surfaces, then lets KindOf choose between
// RenderScreen and RenderSheet. Once the surfaces are open, errors go into status rather than
// returning at once, so the surfaces, the palette and the folder are put back on each path.
int RunRender(int argc, char** argv) {
    if (WantsHelp(argc, argv)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    std::vector<std::string> positional;
    std::string palette;
    bool mirror = false;
    // Options may stand before, between or after the three positional arguments. The scan starts
    // at 1 because argv[0] is the command name.
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--mirror") == 0) {
            mirror = true;
        } else if (std::strcmp(argv[i], "--palette") == 0) {
            if (i + 1 >= argc) return UsageError("render", "--palette needs a member name", kUsage);
            palette = argv[++i];
        } else if (argv[i][0] == '-' && argv[i][1] != 0) {
            // A lone "-" passes as a positional argument, since an option needs at least one more
            // character.
            return UsageError("render", std::string("unknown option ") + argv[i], kUsage);
        } else {
            positional.push_back(argv[i]);
        }
    }
    if (positional.size() != 3)
        return UsageError("render", "expected a folder, a member name and an output file", kUsage);
    // The output path is taken before the folder changes, so a relative path means what it says.
    std::error_code ec;
    std::filesystem::path outPath = std::filesystem::absolute(positional[2], ec);
    // Kept for two uses: explain goes back there for a moment, and the end of the command restores
    // it.
    std::filesystem::path previous = std::filesystem::current_path(ec);
    // The engine opens members by bare name in the current folder, so DIR has to be that folder. A
    // failure here returns directly, as no surface is open yet.
    std::filesystem::current_path(positional[0], ec);
    if (ec) return Fail("render", tool_io::FileError(positional[0], ec.message()));
    // The engine says only that a name could not be used; the tools' own reader, run from where
    // the user stands so that its messages name the files as given, says why.
    auto explain = [&](const std::string& name, const std::string& otherwise) {
        std::error_code ignored;
        std::filesystem::current_path(previous, ignored);
        // positional[0] may be a relative path, which is right only from the starting folder;
        // hence the change of folder before this call and the change back after it.
        const std::string why = WhyUnusable(positional[0], name);
        std::filesystem::current_path(positional[0], ignored);
        // A specific reason replaces the caller's general message; an empty one means that nothing
        // more was found.
        return why.empty() ? otherwise : why;
    };

    int status = 0;
    if (!SurfacesOpen(2)) {
        status = Fail("render", "cannot make the drawing surfaces");
    } else {
        // Without --palette no palette member is looked for, not even PAKKMAIN.PAL, which the
        // gallery command picks up by itself.
        if (!palette.empty()) {
            Palette* p = PaletteLoad(palette.c_str());
            if (!p) status = Fail("render", explain(palette, "cannot load the palette " + palette));
            PaletteApply(p);
        }
        int width = 0, height = 0;
        const char* name = positional[1].c_str();
        // After a palette failure nothing is drawn, so no picture in the wrong colours is written,
        // and control goes on to the clean-up.
        if (status == 0) {
            // KindOf sets width and height only for a screen, and only that case reads them.
            switch (KindOf(name, &width, &height)) {
                case MemberKind::Missing:
                    status = Fail("render", explain(positional[1],
                                                    "no member or file named " + positional[1]));
                    break;
                case MemberKind::Other:
                    status = Fail("render", explain(positional[1],
                                                    positional[1] +
                                                        " is neither a screen nor a sprite sheet"));
                    break;
                case MemberKind::Screen:
                    status = RenderScreen(name, width, height, outPath.string());
                    break;
                case MemberKind::Sheet:
                    // The absolute path is passed on, because the current folder is now DIR and
                    // not the one the user typed the path from.
                    status = RenderSheet(name, mirror, outPath.string());
                    break;
            }
        }
        // Reached with success and failure alike, but not when SurfacesOpen itself failed.
        SurfacesClose();
        PaletteReset();
    }
    std::filesystem::current_path(previous, ec);
    return status;
}

}  // namespace resarc
