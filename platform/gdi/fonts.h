// The font model behind the text calls: which face answers a font request, and that face made
// ready at one size and style with its metrics and a cache of its drawn glyphs.
//
// Two kinds of face answer requests. Outline and bitmap font files of the machine (found through
// fontconfig) and files the program added (AddFontResourceA) are drawn with FreeType. The
// built-in 8 x 8 raster font answers when no file can, and whenever a program asks for a face
// the machine does not have at exactly the built-in cell size, as a raster font that fits
// exactly beats a scaled outline. Only this folder sees FreeType and fontconfig.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "win_gdi.h"

namespace platform::gdi {

// The face name under which the built-in raster font is listed and can be asked for.
inline constexpr char kBuiltinFaceName[] = "Tide Fixed";
// Its one size: requests for an unknown face at this cell get it.
inline constexpr int kBuiltinCell = 8;

// Where a face comes from.
struct FaceChoice {
    bool builtin = true;
    std::string file;  // a host path, or the key of an added font held in memory
    int index = 0;     // face index inside the file
    std::string family;
    bool boldFace = false;  // the file's own style, so that the rest is synthesised
    bool italicFace = false;
    bool fixedPitch = false;
};

// Maps a request to a face: an added font of that family, the machine's face of that family,
// the built-in font at its own cell size, or the machine's closest sans, serif or monospace
// face for the request's family and pitch.
FaceChoice ChooseFace(const LOGFONTA& request);

// The bytes of an added font, which are kept in memory so that the file may go (null for a
// machine font, which FreeType reads from its file).
std::shared_ptr<const std::vector<uint8_t>> AddedFontData(const std::string& key);

// Faces listed by EnumFontFamiliesExA: the machine's families, added ones, the built-in one, and
// the common Windows faces the machine's faces stand in for.
struct FamilyEntry {
    std::string name;
    bool outline = true;
    bool fixedPitch = false;
};
std::vector<FamilyEntry> ListFamilies();

// AddFontResourceA / RemoveFontResourceA. Adding returns the number of faces the file holds.
int AddFontFile(const char* fileName);
bool RemoveFontFile(const char* fileName);

// Code page 1252 byte to Unicode.
uint32_t AnsiToUnicode(unsigned char c);

// ---------------------------------------------------------------------------------------------
// Realised fonts

// One glyph as drawn: coverage 0 (none) to 255 (full ink) in rows, placed from the pen.
struct GlyphImage {
    int advance = 0;  // how far the pen moves
    int left = 0;     // from the pen to the image's first column
    int top = 0;      // from the baseline up to the image's first row
    int width = 0, height = 0;
    std::vector<uint8_t> coverage;  // width x height
};

struct FontMetrics {
    int height = 0, ascent = 0, descent = 0;
    int internalLeading = 0, externalLeading = 0;
    int aveCharWidth = 0, maxCharWidth = 0;
    int weight = FW_NORMAL;
    bool italic = false, underline = false, strikeOut = false;
    bool fixedPitch = false;  // every character advances the same
    bool outline = false;     // a scalable face
    BYTE family = FF_DONTCARE;
    // Lines in pixels: the underline's top below the baseline, the strike-out's top above it.
    int underlineOffset = 1, underlineThickness = 1;
    int strikeOffset = 3, strikeThickness = 1;
};

// A face at one size and style. Glyphs are drawn once and kept, so text is cheap.
class RealFont {
  public:
    virtual ~RealFont() = default;
    const FontMetrics& Metrics() const { return metrics_; }
    const std::string& FaceName() const { return face_; }
    // True when coverage has grey levels (antialiased text).
    bool Smooth() const { return smooth_; }
    const GlyphImage& Glyph(unsigned char c);
    int Advance(unsigned char c) { return Glyph(c).advance; }

  protected:
    virtual void Render(unsigned char c, GlyphImage* out) = 0;
    FontMetrics metrics_;
    std::string face_;
    bool smooth_ = false;

  private:
    std::array<GlyphImage, 256> glyphs_;
    std::array<bool, 256> ready_{};
};

// The realised font for a request; equal requests share one (and its glyphs). Never null: a
// request no file can answer gets the built-in font.
std::shared_ptr<RealFont> Realise(const LOGFONTA& request);

// The built-in font at the request's size, whatever its face name.
std::shared_ptr<RealFont> RealiseBuiltin(const LOGFONTA& request);

// Drops the face choices remembered so far (after fonts were added or removed).
void ForgetFaceChoices();

}  // namespace platform::gdi
