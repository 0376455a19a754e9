// Which face answers a font request: fonts the program added, the machine's faces found through
// fontconfig, and the built-in raster font; and the list of families the font enumeration
// reports.
//
// Programs written for Windows ask for faces such as "MS Sans Serif", "System" or "Courier
// New" that this machine does not have. Those names, and any other unknown name, go to the
// machine's sans, serif or monospace face as the name or the request's family and pitch say.
#include <fontconfig/fontconfig.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>

#include "gdi/fonts.h"
#include "gdi/freetype_faces.h"
#include "kernel/host_paths.h"

namespace platform::gdi {
namespace {

// An added font file is read whole; a font bigger than this is refused.
constexpr std::streamoff kMaxFontFileBytes = 64 << 20;
// Face choices remembered before the memory starts again.
constexpr size_t kMaxRememberedChoices = 256;

std::string Lower(const std::string& s) {
    std::string out = s;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

bool SameName(const std::string& a, const std::string& b) {
    return Lower(a) == Lower(b);
}

std::string RequestedName(const LOGFONTA& request) {
    size_t n = strnlen(request.lfFaceName, LF_FACESIZE);
    std::string name(request.lfFaceName, n);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    while (!name.empty() && name.front() == ' ') name.erase(name.begin());
    return name;
}

// ---------------------------------------------------------------------------------------------
// Added fonts

struct AddedFace {
    int index = 0;
    std::string family;
    bool bold = false, italic = false, fixedPitch = false, outline = true;
};

struct AddedFont {
    std::string fileName;  // as the program named it
    std::string key;
    std::shared_ptr<const std::vector<uint8_t>> data;
    std::vector<AddedFace> faces;
};

struct AddedFonts {
    std::vector<AddedFont> fonts;
    int nextKey = 1;
};

AddedFonts& Added() {
    static AddedFonts added;
    return added;
}

bool ReadFontFile(const std::string& host, std::vector<uint8_t>* out) {
    struct stat st;
    if (stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (st.st_size <= 0 || st.st_size > kMaxFontFileBytes) return false;
    std::ifstream in(host, std::ios::binary);
    if (!in) return false;
    out->resize(size_t(st.st_size));
    in.read(reinterpret_cast<char*>(out->data()), std::streamsize(out->size()));
    return in.gcount() == std::streamsize(out->size());
}

// The faces FreeType finds in the bytes of a font file.
std::vector<AddedFace> ProbeFaces(const std::vector<uint8_t>& bytes) {
    std::vector<AddedFace> faces;
    FT_Library library = FreeTypeLibrary();
    if (!library) return faces;
    FT_Long count = 1;
    for (FT_Long i = 0; i < count && i < 64; ++i) {
        FT_Face face = nullptr;
        if (FT_New_Memory_Face(library, bytes.data(), FT_Long(bytes.size()), i, &face) != 0) break;
        count = face->num_faces;
        if (face->family_name && face->num_glyphs > 0) {
            AddedFace f;
            f.index = int(i);
            f.family = face->family_name;
            f.bold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
            f.italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
            f.fixedPitch = FT_IS_FIXED_WIDTH(face);
            f.outline = FT_IS_SCALABLE(face);
            faces.push_back(f);
        }
        FT_Done_Face(face);
    }
    return faces;
}

// The added face of a family that fits the request's weight and slant best.
const AddedFace* FindAdded(const std::string& name, const LOGFONTA& request,
                           const AddedFont** font) {
    const bool bold = request.lfWeight >= FW_SEMIBOLD, italic = request.lfItalic != 0;
    const AddedFace* best = nullptr;
    int bestScore = 1 << 20;
    // The latest addition wins among equals, as a font added later replaces one of its name.
    for (auto it = Added().fonts.rbegin(); it != Added().fonts.rend(); ++it)
        for (const AddedFace& f : it->faces) {
            if (!SameName(f.family, name)) continue;
            int score = (f.bold != bold ? 2 : 0) + (f.italic != italic ? 1 : 0);
            if (score < bestScore) {
                best = &f;
                bestScore = score;
                *font = &*it;
            }
        }
    return best;
}

// ---------------------------------------------------------------------------------------------
// The machine's faces

struct Fontconfig {
    bool tried = false;
    FcConfig* config = nullptr;
    std::vector<FamilyEntry> families;  // sorted by name, no repeats
    std::map<std::string, FaceChoice> choices;
    // Fontconfig frees what its start-up made only with the configuration.
    ~Fontconfig() {
        if (config) FcConfigDestroy(config);
    }
};

Fontconfig& Machine() {
    static Fontconfig fc;
    if (!fc.tried) {
        fc.tried = true;
        // A machine without a usable configuration has no faces of its own: every request then
        // gets the built-in font.
        fc.config = FcInitLoadConfigAndFonts();
        if (fc.config) {
            FcPattern* all = FcPatternCreate();
            FcObjectSet* fields = FcObjectSetBuild(FC_FAMILY, FC_SPACING, FC_SCALABLE, nullptr);
            FcFontSet* set = all && fields ? FcFontList(fc.config, all, fields) : nullptr;
            std::map<std::string, FamilyEntry> byName;
            for (int i = 0; set && i < set->nfont; ++i) {
                FcPattern* p = set->fonts[i];
                int spacing = FC_PROPORTIONAL;
                FcPatternGetInteger(p, FC_SPACING, 0, &spacing);
                FcBool scalable = FcTrue;
                FcPatternGetBool(p, FC_SCALABLE, 0, &scalable);
                FcChar8* family = nullptr;
                for (int k = 0; FcPatternGetString(p, FC_FAMILY, k, &family) == FcResultMatch;
                     ++k) {
                    std::string name = reinterpret_cast<const char*>(family);
                    if (name.empty() || name.size() >= LF_FACESIZE) continue;
                    FamilyEntry& e = byName[Lower(name)];
                    if (e.name.empty()) {
                        e.name = name;
                        e.outline = scalable != FcFalse;
                        e.fixedPitch = spacing >= FC_MONO;
                    }
                }
            }
            for (auto& [key, entry] : byName) fc.families.push_back(entry);
            if (set) FcFontSetDestroy(set);
            if (fields) FcObjectSetDestroy(fields);
            if (all) FcPatternDestroy(all);
        }
    }
    return fc;
}

bool MachineHasFamily(const std::string& name) {
    const std::string key = Lower(name);
    for (const FamilyEntry& e : Machine().families)
        if (Lower(e.name) == key) return true;
    return false;
}

struct Alias {
    const char* face;
    const char* generic;
};
// Faces Windows programs name, by the kind of face they are.
constexpr Alias kAliases[] = {
    {"ms sans serif", "sans-serif"},
    {"ms shell dlg", "sans-serif"},
    {"ms shell dlg 2", "sans-serif"},
    {"microsoft sans serif", "sans-serif"},
    {"system", "sans-serif"},
    {"small fonts", "sans-serif"},
    {"arial", "sans-serif"},
    {"helvetica", "sans-serif"},
    {"tahoma", "sans-serif"},
    {"verdana", "sans-serif"},
    {"segoe ui", "sans-serif"},
    {"courier new", "monospace"},
    {"courier", "monospace"},
    {"fixedsys", "monospace"},
    {"terminal", "monospace"},
    {"lucida console", "monospace"},
    {"consolas", "monospace"},
    {"times new roman", "serif"},
    {"times", "serif"},
    {"ms serif", "serif"},
    {"georgia", "serif"},
};

const char* GenericFamily(const std::string& name, BYTE pitchAndFamily) {
    const std::string key = Lower(name);
    for (const Alias& a : kAliases)
        if (key == a.face) return a.generic;
    switch (pitchAndFamily & 0xF0) {
        case FF_ROMAN:
            return "serif";
        case FF_MODERN:
            return "monospace";
        default:
            break;
    }
    return (pitchAndFamily & 0x03) == FIXED_PITCH ? "monospace" : "sans-serif";
}

// The built-in font fits an unknown face asked for at its own cell size.
bool AtBuiltinCell(const LOGFONTA& request) {
    const int64_t h = request.lfHeight < 0 ? -int64_t(request.lfHeight) : request.lfHeight;
    return h == kBuiltinCell && (request.lfWidth == 0 || request.lfWidth == kBuiltinCell);
}

FaceChoice MatchMachineFace(Fontconfig& fc, const std::string& name, const LOGFONTA& request) {
    FaceChoice choice;
    if (!fc.config) return choice;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return choice;
    // The name goes first even when the machine lacks it: the machine's configuration may name
    // a face that stands in for it. The kind of face follows for everything else.
    if (!name.empty())
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    const char* generic = GenericFamily(name, request.lfPitchAndFamily);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(generic));
    int weight = request.lfWeight <= 0 ? FW_NORMAL : int(std::min<LONG>(request.lfWeight, 1000));
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(pattern, FC_SLANT, request.lfItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(fc.config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(fc.config, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return choice;
    FcChar8* file = nullptr;
    FcChar8* family = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file &&
        FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch && family) {
        choice.builtin = false;
        choice.file = reinterpret_cast<const char*>(file);
        int index = 0;
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        choice.index = index;
        choice.family = reinterpret_cast<const char*>(family);
        double matchedWeight = FC_WEIGHT_REGULAR;
        if (FcPatternGetDouble(match, FC_WEIGHT, 0, &matchedWeight) != FcResultMatch) {
            int w = FC_WEIGHT_REGULAR;
            if (FcPatternGetInteger(match, FC_WEIGHT, 0, &w) == FcResultMatch) matchedWeight = w;
        }
        choice.boldFace = matchedWeight >= FC_WEIGHT_DEMIBOLD;
        int slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(match, FC_SLANT, 0, &slant);
        choice.italicFace = slant != FC_SLANT_ROMAN;
        int spacing = FC_PROPORTIONAL;
        FcPatternGetInteger(match, FC_SPACING, 0, &spacing);
        choice.fixedPitch = spacing >= FC_MONO;
    }
    FcPatternDestroy(match);
    return choice;
}

FaceChoice Builtin() {
    FaceChoice c;
    c.builtin = true;
    c.family = kBuiltinFaceName;
    c.fixedPitch = true;
    return c;
}

}  // namespace

FaceChoice ChooseFace(const LOGFONTA& request) {
    const std::string name = RequestedName(request);
    if (SameName(name, kBuiltinFaceName)) return Builtin();
    if (!name.empty()) {
        const AddedFont* font = nullptr;
        if (const AddedFace* face = FindAdded(name, request, &font)) {
            FaceChoice c;
            c.builtin = false;
            c.file = font->key;
            c.index = face->index;
            c.family = face->family;
            c.boldFace = face->bold;
            c.italicFace = face->italic;
            c.fixedPitch = face->fixedPitch;
            return c;
        }
    }
    Fontconfig& fc = Machine();
    const bool known = !name.empty() && MachineHasFamily(name);
    if (!known && AtBuiltinCell(request)) return Builtin();
    std::string key = Lower(name) + '|' + std::to_string(request.lfWeight) + '|' +
                      std::to_string(request.lfItalic ? 1 : 0) + '|' +
                      std::to_string(request.lfPitchAndFamily);
    auto it = fc.choices.find(key);
    if (it != fc.choices.end()) return it->second;
    FaceChoice choice = MatchMachineFace(fc, name, request);
    if (choice.builtin) choice = Builtin();
    if (fc.choices.size() >= kMaxRememberedChoices) fc.choices.clear();
    fc.choices[key] = choice;
    return choice;
}

void ForgetFaceChoices() {
    Machine().choices.clear();
}

std::shared_ptr<const std::vector<uint8_t>> AddedFontData(const std::string& key) {
    for (const AddedFont& f : Added().fonts)
        if (f.key == key) return f.data;
    return nullptr;
}

std::vector<FamilyEntry> ListFamilies() {
    std::map<std::string, FamilyEntry> byName;
    for (const FamilyEntry& e : Machine().families) byName[Lower(e.name)] = e;
    for (const AddedFont& f : Added().fonts)
        for (const AddedFace& face : f.faces) {
            if (face.family.size() >= LF_FACESIZE) continue;
            FamilyEntry e{face.family, face.outline, face.fixedPitch};
            byName.emplace(Lower(face.family), e);
        }
    // The Windows faces programs most often store as their choice are answered by the machine's
    // faces (kAliases), so they are listed too where the machine has no family of that name.
    static const FamilyEntry kStandIns[] = {
        {"Arial", true, false},         {"Courier New", true, true}, {"MS Sans Serif", true, false},
        {"Times New Roman", true, false},
    };
    for (const FamilyEntry& e : kStandIns) byName.emplace(Lower(e.name), e);
    byName[Lower(kBuiltinFaceName)] = FamilyEntry{kBuiltinFaceName, false, true};
    std::vector<FamilyEntry> out;
    for (auto& [key, e] : byName) out.push_back(e);
    return out;
}

int AddFontFile(const char* fileName) {
    if (!fileName || !*fileName) return 0;
    std::string host = ResolvePath(fileName);
    auto bytes = std::make_shared<std::vector<uint8_t>>();
    if (host.empty() || !ReadFontFile(host, bytes.get())) return 0;
    std::vector<AddedFace> faces = ProbeFaces(*bytes);
    if (faces.empty()) return 0;
    AddedFonts& added = Added();
    AddedFont font;
    font.fileName = fileName;
    font.key = "added font " + std::to_string(added.nextKey++);
    font.data = std::move(bytes);
    font.faces = std::move(faces);
    int count = int(font.faces.size());
    added.fonts.push_back(std::move(font));
    ForgetFaceChoices();
    return count;
}

bool RemoveFontFile(const char* fileName) {
    if (!fileName) return false;
    auto& fonts = Added().fonts;
    // The latest addition of the name goes first, as each addition is removed on its own.
    for (size_t i = fonts.size(); i-- > 0;) {
        if (fonts[i].fileName == fileName || SameName(fonts[i].fileName, fileName)) {
            fonts.erase(fonts.begin() + ptrdiff_t(i));
            ForgetFaceChoices();
            return true;
        }
    }
    return false;
}

uint32_t AnsiToUnicode(unsigned char c) {
    // The printable characters code page 1252 puts at 0x80-0x9F; the rest is Latin-1.
    static constexpr uint16_t kHigh[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    if (c >= 0x80 && c < 0xA0) return kHigh[c - 0x80];
    return c;
}

}  // namespace platform::gdi
