// resarc render: a screen as the engine shows it, or a sprite sheet as a contact sheet, to PNG.
#include <winapi.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/archive/chunk_reader.h"
#include "engine/archive/resource_stream.h"
#include "engine/base/bytes.h"
#include "engine/graphics/graphics.h"
#include "platform/gdi/gdi_surface.h"
#include "tools/archive_tools/archive_writer.h"
#include "tools/resarc/commands.h"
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

constexpr uint32_t kCanvasColor = 0x202428;
constexpr uint32_t kCheckLight = 0xE0E0E0;
constexpr uint32_t kCheckDark = 0xB4B4B4;
constexpr uint32_t kLabelColor = 0xF0F0F0;
constexpr int kCellPad = 4;
constexpr int kLabelHeight = 12;
constexpr int kMinCanvasWidth = 640;

COLORREF Ref(uint32_t rgb) {
    return RGB(rgb >> 16 & 255, rgb >> 8 & 255, rgb & 255);
}

void Fill(HDC dc, int x, int y, int w, int h, uint32_t rgb) {
    HBRUSH brush = CreateSolidBrush(Ref(rgb));
    RECT r = {x, y, x + w, y + h};
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// Writes the PNG through a temporary file beside path, so that a link standing at path is
// replaced rather than followed and a failed write leaves no half picture behind.
bool WritePngFile(const uint32_t* pixels, int width, int height, const std::string& path,
                  std::string* error) {
    tool_io::AtomicFile file(path);
    if (!file.Open(error)) return false;
    errno = 0;
    if (!platform::WritePng(file.temporaryPath().c_str(), pixels, width, height, width)) {
        const int reason = errno;
        *error = tool_io::FileError(
            path, std::string("cannot write: ") +
                      (reason ? std::strerror(reason) : "the picture could not be encoded"));
        return false;
    }
    return file.Commit(error);
}

// Writes the w x h pixels at (x, y) of a DC as a PNG, through a bitmap of its own (a bitmap is
// read only while no DC holds it).
bool WriteArea(HDC source, int x, int y, int w, int h, const std::string& path,
               std::string* error) {
    HBITMAP copy = CreateBitmap(w, h, 1, 32, nullptr);
    HDC dc = copy ? CreateCompatibleDC(nullptr) : nullptr;
    if (!dc) {
        if (copy) DeleteObject(copy);
        *error = "no memory for a copy of the picture";
        return false;
    }
    HGDIOBJ previous = SelectObject(dc, copy);
    BitBlt(dc, 0, 0, w, h, source, x, y, SRCCOPY);
    SelectObject(dc, previous);
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = w;
    bmi.bmiHeader.biHeight = -h;  // top row first
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
    int lines = GetDIBits(dc, copy, 0, h, pixels.data(), &bmi, DIB_RGB_COLORS);
    DeleteDC(dc);
    DeleteObject(copy);
    if (lines != h) {
        *error = "cannot read the picture back from its bitmap";
        return false;
    }
    for (uint32_t& p : pixels) p &= 0x00FFFFFF;
    return WritePngFile(pixels.data(), w, h, path, error);
}

// Why the engine could not use the member or loose file name of the current folder: a loose file
// of that name that is not a readable file, or a fault of the archive that stands in the way of
// that member. Empty when neither is found (the member is missing, or its content is the fault).
std::string WhyUnusable(const std::string& dir, const std::string& name) {
    std::error_code ec;
    for (const std::string& spelling : {name, bytes::AsciiUpper(name)}) {
        const std::filesystem::path loose = std::filesystem::path(dir) / spelling;
        if (!std::filesystem::exists(std::filesystem::symlink_status(loose, ec))) continue;
        std::string error;
        return tool_io::CheckRegularFile(loose, &error) ? std::string() : error;
    }
    if (!archive_tools::HasIndex(dir)) return "";
    archive_tools::ArchiveListing listing;
    std::string error;
    return archive_tools::FindMember(dir, name, &listing, &error) ? std::string() : error;
}

enum class Kind { Missing, Screen, Sheet, Other };

Kind KindOf(const char* name, int* width, int* height) {
    ResStream stream = ChunkOpen(name);
    if (!stream) return Kind::Missing;
    Kind kind = Kind::Other;
    if (ChunkFind(stream, "SCR:", 0) != kChunkNotFound) {
        kind = Kind::Screen;
        *width = kScreenDefaultWidth;
        *height = kScreenDefaultHeight;
        uint8_t dim[4];
        if (ChunkFind(stream, "SCR:DIM:", 0) != kChunkNotFound && ResRead(dim, 4, 1, stream) == 1) {
            *width = bytes::ReadLe16(dim);
            *height = bytes::ReadLe16(dim + 2);
        }
    } else if (ChunkFind(stream, "BMP:", 0) != kChunkNotFound) {
        kind = Kind::Sheet;
    }
    ChunkClose(stream);
    return kind;
}

int RenderScreen(const char* name, int width, int height, const std::string& out) {
    Draw.target = Surface::Composite;
    Draw.source = Surface::Composite;
    if (ScreenLoad(name) != 1) return Fail("render", std::string("cannot draw the screen ") + name);
    int w = std::clamp(width, 1, kSceneWidth), h = std::clamp(height, 1, kSceneHeight);
    std::string error;
    if (!WriteArea(SurfaceDC(Surface::Composite), 0, 0, w, h, out, &error))
        return Fail("render", error);
    std::printf("%s: screen %d x %d\n", name, width, height);
    return 0;
}

struct Cell {
    int x, y, w, h;  // where the sprite goes on the canvas, and its (scene-clipped) size
};

int RenderSheet(const char* name, bool mirror, const std::string& out) {
    SetFlipEnabled(true);
    SpriteSheet* sheet = SheetLoad(name, mirror);
    if (!sheet) return Fail("render", std::string("cannot load the sprite sheet ") + name);
    int count = SheetCount(sheet);

    // Rows of cells, each cell the sprite plus its number above it.
    int canvasWidth = kMinCanvasWidth;
    for (int k = 0; k < count; k++)
        canvasWidth = std::max(
            canvasWidth, std::min<int>(SheetSprite(sheet, k)->width, kSceneWidth) + 2 * kCellPad);
    std::vector<Cell> cells;
    int x = 0, y = 0, rowHeight = 0;
    for (int k = 0; k < count; k++) {
        const Sprite* s = SheetSprite(sheet, k);
        int w = std::min<int>(s->width, kSceneWidth), h = std::min<int>(s->height, kSceneHeight);
        int cellW = std::max(w, 3 * 8) + 2 * kCellPad;
        int cellH = h + kLabelHeight + 2 * kCellPad;
        if (x > 0 && x + cellW > canvasWidth) {
            x = 0;
            y += rowHeight;
            rowHeight = 0;
        }
        cells.push_back({x + kCellPad, y + kCellPad + kLabelHeight, w, h});
        x += cellW;
        rowHeight = std::max(rowHeight, cellH);
    }
    int canvasHeight = std::max(y + rowHeight, 1);

    HBITMAP canvas = CreateBitmap(canvasWidth, canvasHeight, 1, 32, nullptr);
    HDC dc = canvas ? CreateCompatibleDC(nullptr) : nullptr;
    if (!dc) {
        if (canvas) DeleteObject(canvas);
        SheetRelease(sheet);
        return Fail("render", "no memory for the contact sheet");
    }
    HGDIOBJ previous = SelectObject(dc, canvas);
    Fill(dc, 0, 0, canvasWidth, canvasHeight, kCanvasColor);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, Ref(kLabelColor));

    HDC composite = SurfaceDC(Surface::Composite);
    Draw.target = Surface::Composite;
    for (int k = 0; k < count; k++) {
        const Cell& c = cells[k];
        // The checkerboard goes under the sprite on the composite surface, so the sprite is drawn
        // exactly as the engine draws it over a scene.
        for (int cy = 0; cy < c.h; cy += 8)
            for (int cx = 0; cx < c.w; cx += 8)
                Fill(composite, cx, cy, 8, 8, ((cx + cy) / 8) % 2 ? kCheckDark : kCheckLight);
        SpriteDraw(SheetSprite(sheet, k), 0, 0, mirror ? kFlipMirrored : 0);
        BitBlt(dc, c.x, c.y, c.w, c.h, composite, 0, 0, SRCCOPY);
        std::string label = std::to_string(k);
        TextOutA(dc, c.x, c.y - kLabelHeight + 2, label.c_str(), static_cast<int>(label.size()));
    }
    std::string error;
    bool written = WriteArea(dc, 0, 0, canvasWidth, canvasHeight, out, &error);
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(canvas);
    SheetRelease(sheet);
    if (!written) return Fail("render", error);
    std::printf("%s: sheet of %d sprite%s\n", name, count, count == 1 ? "" : "s");
    return 0;
}

}  // namespace

int RunRender(int argc, char** argv) {
    if (WantsHelp(argc, argv)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    std::vector<std::string> positional;
    std::string palette;
    bool mirror = false;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--mirror") == 0) {
            mirror = true;
        } else if (std::strcmp(argv[i], "--palette") == 0) {
            if (i + 1 >= argc) return UsageError("render", "--palette needs a member name", kUsage);
            palette = argv[++i];
        } else if (argv[i][0] == '-' && argv[i][1] != 0) {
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
    std::filesystem::path previous = std::filesystem::current_path(ec);
    std::filesystem::current_path(positional[0], ec);
    if (ec) return Fail("render", tool_io::FileError(positional[0], ec.message()));
    // The engine says only that a name could not be used; the tools' own reader, run from where
    // the user stands so that its messages name the files as given, says why.
    auto explain = [&](const std::string& name, const std::string& otherwise) {
        std::error_code ignored;
        std::filesystem::current_path(previous, ignored);
        const std::string why = WhyUnusable(positional[0], name);
        std::filesystem::current_path(positional[0], ignored);
        return why.empty() ? otherwise : why;
    };

    int status = 0;
    if (!SurfacesOpen(2)) {
        status = Fail("render", "cannot make the drawing surfaces");
    } else {
        if (!palette.empty()) {
            Palette* p = PaletteLoad(palette.c_str());
            if (!p) status = Fail("render", explain(palette, "cannot load the palette " + palette));
            PaletteApply(p);
        }
        int width = 0, height = 0;
        const char* name = positional[1].c_str();
        if (status == 0) {
            switch (KindOf(name, &width, &height)) {
                case Kind::Missing:
                    status = Fail("render", explain(positional[1],
                                                    "no member or file named " + positional[1]));
                    break;
                case Kind::Other:
                    status = Fail("render", explain(positional[1],
                                                    positional[1] +
                                                        " is neither a screen nor a sprite sheet"));
                    break;
                case Kind::Screen:
                    status = RenderScreen(name, width, height, outPath.string());
                    break;
                case Kind::Sheet:
                    status = RenderSheet(name, mirror, outPath.string());
                    break;
            }
        }
        SurfacesClose();
        PaletteReset();
    }
    std::filesystem::current_path(previous, ec);
    return status;
}

}  // namespace resarc
