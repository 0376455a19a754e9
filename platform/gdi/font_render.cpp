// Realised fonts: a face made ready at one size and style, with the metrics the text calls
// report and the glyphs they draw, each drawn once and kept.
//
// Sizes follow the Windows rules: a negative height asks for that character (em) height, a
// positive one for that cell height (ascent plus descent), zero for a default size. Outline
// faces are drawn by FreeType, crisp (monochrome, fully hinted) or antialiased as the request's
// quality asks; the built-in 8 x 8 font is scaled to the cell in whole pixels.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_SIZES_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <map>

#include "gdi/fonts.h"
#include "gdi/freetype_faces.h"
#include "gdi/gdi_internal.h"

namespace platform::gdi {

// The ready flag is set before Render runs, so a glyph that fails to draw is not tried again: its
// image stays as Render left it, at worst empty with a zero advance. The images sit in a fixed
// array inside the font, so the returned reference holds as long as the font does.
const GlyphImage& RealFont::Glyph(unsigned char c) {
    if (!ready_[c]) {
        ready_[c] = true;
        Render(c, &glyphs_[c]);
    }
    return glyphs_[c];
}

namespace {

// Pixel sizes are kept where glyph images stay a sensible size.
constexpr int kMaxPixels = 512;
// The em a zero height stands for.
constexpr int kDefaultEm = 12;
// With the default quality, text is smoothed from this em upwards and crisp below it, as the
// classic screen fonts ask for: small text reads best on whole pixels.
constexpr double kSmoothFromEm = 17;
// Realised fonts kept for reuse beyond those in use.
constexpr size_t kMaxKeptFonts = 64;

// ---------------------------------------------------------------------------------------------
// FreeType library and faces

struct Library {
    // Set on the first attempt whatever its outcome, so a FreeType that failed to start is not
    // started again by every text call.
    bool tried = false;
    FT_Library library = nullptr;
    // Weak pointers, so the map itself keeps no face open. An expired entry stays until the same
    // key is opened again and overwrites it.
    std::map<std::string, std::weak_ptr<FaceHandle>> faces;
};

Library& TheLibrary() {
    static Library lib;
    if (!lib.tried) {
        lib.tried = true;
        if (FT_Init_FreeType(&lib.library) != 0) lib.library = nullptr;
    }
    return lib;
}

}  // namespace

FT_Library FreeTypeLibrary() {
    return TheLibrary().library;
}

// The body runs before the members are destroyed, so a memory face is closed while the bytes in
// data still exist.
FaceHandle::~FaceHandle() {
    if (face) FT_Done_Face(face);
}

std::shared_ptr<FaceHandle> OpenFace(const std::string& file, int index,
                                     std::shared_ptr<const std::vector<uint8_t>> data) {
    Library& lib = TheLibrary();
    if (!lib.library) return nullptr;
    // The index is part of the key because one file can hold several faces: face 1 of fonts.ttc is
    // kept as "fonts.ttc#1".
    std::string key = file + '#' + std::to_string(index);
    if (auto it = lib.faces.find(key); it != lib.faces.end())
        if (auto open = it->second.lock()) return open;
    auto handle = std::make_shared<FaceHandle>();
    FT_Error error = data ? FT_New_Memory_Face(lib.library, data->data(), FT_Long(data->size()),
                                               index, &handle->face)
                          : FT_New_Face(lib.library, file.c_str(), index, &handle->face);
    if (error != 0) {
        // Cleared so that the handle's destructor has no face to close on this path.
        handle->face = nullptr;
        return nullptr;
    }
    // FreeType reads a memory face from the caller's buffer without copying it, so the handle must
    // own the bytes. Moving the shared pointer leaves the vector where it is, and the address
    // given above stays good.
    handle->data = std::move(data);
    // Faces that name no Unicode map get their first map, which byte codes then index.
    if (!handle->face->charmap && handle->face->num_charmaps > 0)
        FT_Set_Charmap(handle->face, handle->face->charmaps[0]);
    lib.faces[key] = handle;
    return handle;
}

namespace {

int Round(double v) {
    return int(std::lround(v));
}

// ---------------------------------------------------------------------------------------------
// The built-in font

class BuiltinFont : public RealFont {
  public:
    explicit BuiltinFont(const LOGFONTA& request) {
        // The sign makes no difference here, as the em of this font fills its cell: -16 and 16
        // both give a 16 pixel cell, with no internal leading.
        long h = request.lfHeight < 0 ? -long(request.lfHeight) : long(request.lfHeight);
        if (h == 0) h = kBuiltinCell;
        cellHeight_ = int(std::clamp<long>(h, 1, kMaxPixels));
        // Without a positive width the cell is square, taken from the height after its clamp.
        long w = request.lfWidth > 0 ? long(request.lfWidth) : cellHeight_;
        cellWidth_ = int(std::clamp<long>(w, 1, kMaxPixels));
        bold_ = request.lfWeight >= FW_SEMIBOLD;
        face_ = kBuiltinFaceName;
        FontMetrics& m = metrics_;
        m.height = cellHeight_;
        // An eighth of the cell, at least one row, lies below the baseline: a cell of 16 has
        // ascent 14 and descent 2, a cell of 8 has 7 and 1.
        m.ascent = cellHeight_ - std::max(1, cellHeight_ / 8);
        m.descent = cellHeight_ - m.ascent;
        m.aveCharWidth = m.maxCharWidth = cellWidth_;
        m.weight = bold_ ? FW_BOLD : FW_NORMAL;
        m.italic = request.lfItalic != 0;
        m.underline = request.lfUnderline != 0;
        m.strikeOut = request.lfStrikeOut != 0;
        m.fixedPitch = true;
        m.outline = false;
        m.family = FF_MODERN;
        // The underline takes the cell's last row, the strike-out its middle one.
        m.underlineOffset = cellHeight_ - 1 - m.ascent;
        m.underlineThickness = 1;
        // Measured up from the baseline: in a cell of 16 this is 14 - 8 = 6, which is row 8 from
        // the top.
        m.strikeOffset = m.ascent - cellHeight_ / 2;
        m.strikeThickness = 1;
    }

  protected:
    void Render(unsigned char c, GlyphImage* out) override {
        const int cw = cellWidth_, ch = cellHeight_;
        out->advance = cw;
        out->left = 0;
        out->top = metrics_.ascent;
        out->width = cw;
        out->height = ch;
        out->coverage.assign(size_t(cw) * size_t(ch), 0);
        const uint8_t* rows = GlyphRows(c);
        for (int row = 0; row < ch; ++row) {
            // Nearest-row scaling: at height 16 each source row is used twice, at height 12 the
            // rows run 0, 0, 1, 2, 2, 3 and so on, and below 8 some rows are skipped. The index
            // stays under 8 because row is less than ch.
            uint8_t bits = rows[row * 8 / ch];
            // Bold doubles each stroke one column to the right.
            if (bold_) bits = uint8_t(bits | (bits >> 1));
            // The same scaling across, with the top bit leftmost: at width 16, column 5 reads
            // source column 2, which is bit 5. Bold was applied to the 8 source columns, so its
            // extra stroke grows with the cell while the advance stays the same.
            for (int x = 0; x < cw; ++x)
                if ((bits >> (7 - x * 8 / cw)) & 1) out->coverage[size_t(row) * cw + x] = 255;
        }
    }

  private:
    int cellHeight_ = 8, cellWidth_ = 8;
    bool bold_ = false;
};

// ---------------------------------------------------------------------------------------------
// Faces drawn by FreeType

bool SmoothFor(const LOGFONTA& request, double em) {
    switch (request.lfQuality) {
        case NONANTIALIASED_QUALITY:
            return false;
        case ANTIALIASED_QUALITY:
        case CLEARTYPE_QUALITY:
        case CLEARTYPE_NATURAL_QUALITY:
            return true;
        // The em is compared as a fraction, after clamping: 16.9 is still crisp and 17 is
        // smoothed.
        default:
            return em >= kSmoothFromEm;
    }
}

// Fonts of one file share a single FT_Face, whose active size and glyph slot are common state.
// Each font therefore owns an FT_Size and activates it before loading a glyph. The constructor
// must have the size active and the synthesis flags set before the set-up methods run, since those
// size the face, use the flags and, for bitmap faces, already draw glyphs.
class FreeTypeFont : public RealFont {
  public:
    FreeTypeFont(std::shared_ptr<FaceHandle> face, const FaceChoice& choice,
                 const LOGFONTA& request)
        : face_handle_(std::move(face)) {
        face_ = choice.family;
        FT_Face f = face_handle_->face;
        FT_New_Size(f, &size_);
        if (size_) FT_Activate_Size(size_);
        const bool wantBold = request.lfWeight >= FW_SEMIBOLD;
        // Bold is synthesised only when neither the choice nor the face itself says it is bold
        // already; otherwise the strokes would be thickened twice.
        synthBold_ = wantBold && !choice.boldFace && !(f->style_flags & FT_STYLE_FLAG_BOLD);
        // Slanting works on outlines, so bitmap faces stay upright although their metrics still
        // report italic.
        synthItalic_ = request.lfItalic && !choice.italicFace &&
                       !(f->style_flags & FT_STYLE_FLAG_ITALIC) && FT_IS_SCALABLE(f);
        FontMetrics& m = metrics_;
        m.weight = request.lfWeight <= 0 ? FW_NORMAL : int(std::min<LONG>(request.lfWeight, 1000));
        // A request of 600 is drawn bold and so reports 700, while 900 stays 900.
        if (wantBold) m.weight = std::max(m.weight, int(FW_BOLD));
        m.italic = request.lfItalic != 0;
        m.underline = request.lfUnderline != 0;
        m.strikeOut = request.lfStrikeOut != 0;
        m.fixedPitch = FT_IS_FIXED_WIDTH(f) || choice.fixedPitch;
        m.outline = FT_IS_SCALABLE(f);
        m.family = m.fixedPitch ? FF_MODERN : FF_SWISS;
        if (FT_IS_SCALABLE(f))
            SetUpOutline(request);
        else
            SetUpStrike(request);
    }
    // The size must go before its face. This body runs before face_handle_ is released, which may
    // close the face and free its sizes with it.
    ~FreeTypeFont() override {
        if (size_) FT_Done_Size(size_);
    }

  protected:
    void Render(unsigned char c, GlyphImage* out) override {
        FT_Face f = face_handle_->face;
        // Another font of the same face may have been active since the last glyph, so without this
        // the glyph could come out at that font's size.
        if (!size_ || FT_Activate_Size(size_) != 0) return;
        FT_UInt index = FT_Get_Char_Index(f, AnsiToUnicode(c));
        // Byte-coded faces (no Unicode map) are indexed by the byte itself.
        if (index == 0 && f->charmap && f->charmap->encoding != FT_ENCODING_UNICODE)
            index = FT_Get_Char_Index(f, c);
        // The hinting target has to match the render mode used below, as monochrome hinting fits
        // stems to whole pixels.
        FT_Int32 flags = FT_LOAD_DEFAULT | (mono_ ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
        // A glyph that cannot be loaded becomes a blank of average width, so the text after it
        // still moves on.
        if (FT_Load_Glyph(f, index, flags) != 0) {
            out->advance = metrics_.aveCharWidth;
            return;
        }
        FT_GlyphSlot slot = f->glyph;
        // Slant and weight alter the loaded glyph, so both come before it is rendered.
        if (synthItalic_ && slot->format == FT_GLYPH_FORMAT_OUTLINE) FT_GlyphSlot_Oblique(slot);
        if (synthBold_) FT_GlyphSlot_Embolden(slot);
        // Read after emboldening, which can widen the advance. FreeType counts in 64ths of a
        // pixel, and adding 32 rounds to the nearest: 650 gives 10, 672 gives 11.
        out->advance = int((slot->advance.x + 32) >> 6);
        // Bitmap glyphs are pixels already and skip rendering. If rendering fails, the advance set
        // above remains with an empty image.
        if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
            FT_Render_Glyph(slot, mono_ ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0)
            return;
        // The pixels must be copied out now, because the next glyph loaded from this face reuses
        // the slot.
        CopyBitmap(slot->bitmap, out);
        out->left = slot->bitmap_left;
        out->top = slot->bitmap_top;
    }

  private:
    void SetUpOutline(const LOGFONTA& request) {
        FT_Face f = face_handle_->face;
        const double upem = f->units_per_EM > 0 ? f->units_per_EM : 2048;
        const TT_OS2* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
        // FreeType gives the descender as negative below the baseline; here both parts are
        // positive distances.
        double cellAscent = f->ascender, cellDescent = -f->descender;
        // FreeType marks a missing OS/2 table with version 0xFFFF. The Windows ascent and descent
        // are preferred, since the Windows cell height is their sum.
        if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
            cellAscent = os2->usWinAscent;
            cellDescent = os2->usWinDescent;
        }
        if (cellAscent + cellDescent <= 0) {
            cellAscent = upem * 0.8;
            cellDescent = upem * 0.2;
        }
        // A positive height is turned from cell to em. With 2048 units per em and a cell of 1854 +
        // 434 = 2288 units, height 20 gives an em of 20 * 2048 / 2288, about 17.9.
        double em = kDefaultEm;
        if (request.lfHeight < 0)
            em = -double(request.lfHeight);
        else if (request.lfHeight > 0)
            em = request.lfHeight * upem / (cellAscent + cellDescent);
        em = std::clamp(em, 1.0, double(kMaxPixels));
        const double averageUnits = os2 && os2->version != 0xFFFF && os2->xAvgCharWidth > 0
                                        ? double(os2->xAvgCharWidth)
                                        : upem / 2;
        // A requested width is the average character width, so it sets the horizontal em by
        // itself: width 10 with an average of 1024 units in 2048 gives 20, whatever the height.
        double emX = em;
        if (request.lfWidth > 0)
            emX = std::clamp(request.lfWidth * upem / averageUnits, 1.0, double(kMaxPixels));
        // Sizes are passed in 64ths of a point, and at 72 dpi a point is a pixel: 17.9 goes in as
        // 1146. The call acts on the face's active size, which the constructor made this font's
        // own.
        if (size_)
            FT_Set_Char_Size(f, FT_F26Dot6(emX * 64 + 0.5), FT_F26Dot6(em * 64 + 0.5), 72, 72);
        const double scale = em / upem, scaleX = emX / upem;
        FontMetrics& m = metrics_;
        m.ascent = std::max(1, Round(cellAscent * scale));
        m.descent = std::max(0, Round(cellDescent * scale));
        // A cell height asked for is the cell height given, whatever the rounding.
        if (request.lfHeight > 0)
            m.descent = std::max(0, int(std::min<LONG>(request.lfHeight, kMaxPixels)) - m.ascent);
        m.height = m.ascent + m.descent;
        m.internalLeading = std::max(0, m.height - Round(em));
        // FreeType's line height includes the gap, so the gap is what remains after ascender and
        // descender. Whatever the Windows cell already covers beyond those two is then taken off,
        // and a negative rest counts as zero.
        const double lineGap = double(f->height) - (double(f->ascender) - f->descender);
        const double extra =
            lineGap - ((cellAscent + cellDescent) - (double(f->ascender) - f->descender));
        m.externalLeading = std::max(0, Round(extra * scale));
        m.aveCharWidth = std::max(1, Round(averageUnits * scaleX));
        m.maxCharWidth = std::max(m.aveCharWidth, Round(f->max_advance_width * scaleX));
        m.underlineThickness = std::max(1, Round(f->underline_thickness * scale));
        // FreeType places the underline by its centre, negative below the baseline, so half the
        // thickness is taken off to reach the top edge. The inner max keeps the upper bound from
        // falling below 1, as std::clamp needs ordered bounds.
        m.underlineOffset =
            std::clamp(Round(-f->underline_position * scale - f->underline_thickness * scale / 2),
                       1, std::max(1, m.descent - m.underlineThickness));
        if (os2 && os2->version != 0xFFFF && os2->yStrikeoutSize > 0) {
            m.strikeThickness = std::max(1, Round(os2->yStrikeoutSize * scale));
            m.strikeOffset = Round(os2->yStrikeoutPosition * scale) + m.strikeThickness / 2;
        } else {
            // Without strike-out data the line borrows the underline's thickness and sits three
            // tenths of the em up: 6 pixels for an em of 20.
            m.strikeThickness = m.underlineThickness;
            m.strikeOffset = Round(em * 0.3);
        }
        mono_ = !SmoothFor(request, em);
        smooth_ = !mono_;
        // Leaves room for the thickened strokes; the average width is not changed.
        if (synthBold_) m.maxCharWidth += 1;
    }

    // A face of fixed bitmap sizes: the size nearest to the request.
    void SetUpStrike(const LOGFONTA& request) {
        FT_Face f = face_handle_->face;
        // The sign of the height is dropped: a bitmap face offers just its own sizes, so cell and
        // em requests are matched alike.
        const long want = request.lfHeight == 0 ? kDefaultEm : std::labs(long(request.lfHeight));
        int best = -1;
        long bestDistance = 1L << 30;
        for (int i = 0; i < f->num_fixed_sizes; ++i) {
            long h = f->available_sizes[i].height;
            long distance = std::labs(h - want);
            // On a tie the size listed first wins: for 14 with sizes 12 and 16 in that order, 12
            // is taken.
            if (distance < bestDistance) {
                best = i;
                bestDistance = distance;
            }
        }
        if (best >= 0) FT_Select_Size(f, best);
        FontMetrics& m = metrics_;
        const FT_Size_Metrics& sm = f->size->metrics;
        // Strike metrics are in 64ths of a pixel, and the shift drops the fraction.
        m.ascent = std::max(1, int(sm.ascender >> 6));
        m.descent = std::max(0, int((-sm.descender) >> 6));
        if (m.ascent + m.descent == 0 && best >= 0) m.ascent = f->available_sizes[best].height;
        m.height = m.ascent + m.descent;
        m.maxCharWidth = std::max(1, int(sm.max_advance >> 6));
        // The average is that of the lower-case letters, as the face has no table of its own.
        m.aveCharWidth = m.maxCharWidth;
        mono_ = true;
        smooth_ = false;
        int total = 0, count = 0;
        // Advance draws and keeps these letters, so the strike must be selected and mono_ set by
        // now. The virtual Render called from here in the constructor is this class's own, even if
        // a class were derived from it. A letter that fails to load counts with the maximum width
        // put in aveCharWidth above.
        for (unsigned char c = 'a'; c <= 'z'; ++c) {
            int a = Advance(c);
            if (a > 0) total += a, ++count;
        }
        // Half the count is added to round to the nearest: a total of 150 over 26 letters gives
        // 163 / 26 = 6.
        if (count > 0) m.aveCharWidth = std::max(1, (total + count / 2) / count);
        m.underlineOffset = std::max(1, m.descent / 2);
        m.strikeOffset = m.ascent / 3;
    }

    // Turns any FreeType bitmap into one coverage byte per pixel, rows from the top and without
    // padding.
    static void CopyBitmap(const FT_Bitmap& source, GlyphImage* out) {
        FT_Library library = FreeTypeLibrary();
        const FT_Bitmap* bitmap = &source;
        FT_Bitmap converted;
        FT_Bitmap_Init(&converted);
        const bool other =
            source.pixel_mode != FT_PIXEL_MODE_MONO && source.pixel_mode != FT_PIXEL_MODE_GRAY;
        // Modes other than 1-bit and 8-bit grey are converted to one byte per pixel first. If that
        // fails, the image stays empty.
        if (other) {
            if (FT_Bitmap_Convert(library, &source, &converted, 1) != 0) {
                FT_Bitmap_Done(library, &converted);
                return;
            }
            bitmap = &converted;
        }
        out->width = int(bitmap->width);
        out->height = int(bitmap->rows);
        out->coverage.assign(size_t(out->width) * size_t(out->height), 0);
        // The highest grey value, which must map to 255: with 4 greys the values 0 to 3 become 0,
        // 85, 170 and 255, and with 256 they are unchanged.
        const int levels = bitmap->num_grays > 1 ? bitmap->num_grays - 1 : 1;
        for (int y = 0; y < out->height; ++y) {
            // A negative pitch means the rows are stored bottom first, so the top row is the last
            // one in memory: with 3 rows and a pitch of -4 it starts at byte 8.
            const unsigned char* row =
                bitmap->pitch >= 0
                    ? bitmap->buffer + ptrdiff_t(y) * bitmap->pitch
                    : bitmap->buffer + ptrdiff_t(out->height - 1 - y) * (-ptrdiff_t(bitmap->pitch));
            uint8_t* dest = out->coverage.data() + size_t(y) * out->width;
            for (int x = 0; x < out->width; ++x) {
                // One-bit rows pack eight pixels to a byte, leftmost in the top bit: pixel 10 is
                // byte 1, mask 0x20.
                if (bitmap->pixel_mode == FT_PIXEL_MODE_MONO)
                    dest[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
                else
                    dest[x] = uint8_t(std::min(255, row[x] * 255 / levels));
            }
        }
        if (other) FT_Bitmap_Done(library, &converted);
    }

    // Keeps the shared face open for as long as this font lives.
    std::shared_ptr<FaceHandle> face_handle_;
    FT_Size size_ = nullptr;
    bool mono_ = true;
    bool synthBold_ = false, synthItalic_ = false;
};

// ---------------------------------------------------------------------------------------------
// The cache of realised fonts

std::map<std::string, std::shared_ptr<RealFont>>& Kept() {
    static std::map<std::string, std::shared_ptr<RealFont>> kept;
    return kept;
}

// Numbers are keyed as requested, before defaults and clamps, so heights 0 and -12 are kept apart
// even where they come out the same. Underline and strike-out count too, because the metrics
// report them. A built-in font of height 8 and weight 400 has the key "builtin|0|8|0|400|0|0|0|0".
std::string RequestKey(const FaceChoice& choice, const LOGFONTA& request) {
    std::string key = choice.builtin ? std::string("builtin") : choice.file;
    for (long v : {long(choice.index), long(request.lfHeight), long(request.lfWidth),
                   long(request.lfWeight), long(request.lfItalic), long(request.lfUnderline),
                   long(request.lfStrikeOut), long(request.lfQuality)})
        key += '|' + std::to_string(v);
    return key;
}

// The limit is soft. At 64 fonts, those with a use count of 1, held by the map alone, are dropped;
// if all are in use the map grows past it. A dropped font is simply realised again when next
// requested.
std::shared_ptr<RealFont> Keep(const std::string& key, std::shared_ptr<RealFont> font) {
    auto& kept = Kept();
    if (kept.size() >= kMaxKeptFonts) {
        // Fonts no font object uses any more make room first.
        for (auto it = kept.begin(); it != kept.end();)
            it = it->second.use_count() == 1 ? kept.erase(it) : std::next(it);
    }
    kept[key] = font;
    return font;
}

}  // namespace

std::shared_ptr<RealFont> RealiseBuiltin(const LOGFONTA& request) {
    // A default FaceChoice is the built-in one, so direct calls and the fallbacks from Realise
    // share the same entries.
    FaceChoice builtin;
    std::string key = RequestKey(builtin, request);
    if (auto it = Kept().find(key); it != Kept().end()) return it->second;
    return Keep(key, std::make_shared<BuiltinFont>(request));
}

// The cache is asked before the face is opened, so a repeated request costs a face choice and a
// lookup.
std::shared_ptr<RealFont> Realise(const LOGFONTA& request) {
    FaceChoice choice = ChooseFace(request);
    if (choice.builtin) return RealiseBuiltin(request);
    std::string key = RequestKey(choice, request);
    if (auto it = Kept().find(key); it != Kept().end()) return it->second;
    std::shared_ptr<FaceHandle> face =
        OpenFace(choice.file, choice.index, AddedFontData(choice.file));
    // The fallback is kept under the built-in key and not under the file's, so a later request for
    // this file tries to open it again.
    if (!face) return RealiseBuiltin(request);
    return Keep(key, std::make_shared<FreeTypeFont>(std::move(face), choice, request));
}

}  // namespace platform::gdi
