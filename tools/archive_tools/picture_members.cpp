/*
 * Turns indexed pictures and palette entries into the nested chunks of archive members. Each
 * builder checks its input, lays out the small header data, packs pixels through PackNibbleRows
 * and hands the tree to BuildChunks. *out is assigned only after every check has passed, so a
 * false return leaves it as it was.
 */
#include "tools/archive_tools/picture_members.h"

#include "engine/base/bytes.h"
#include "tools/archive_tools/chunk_builder.h"

namespace archive_tools {

namespace {

// The size is checked first, so the later product is of positive numbers and both sides fit the
// 16-bit fields. The pixel count must be right before anything calls at(), which does no bounds
// check.
bool CheckPicture(const IndexedPicture& picture, const std::string& what, std::string* error) {
    if (picture.width <= 0 || picture.height <= 0 || picture.width > 65535 ||
        picture.height > 65535) {
        *error = what + ": size " + std::to_string(picture.width) + " x " +
                 std::to_string(picture.height) + " is not 1 to 65535 each way";
        return false;
    }
    if (picture.width % 8 != 0) {
        *error = what + ": width " + std::to_string(picture.width) + " is not a multiple of 8";
        return false;
    }
    if (picture.pixels.size() != static_cast<size_t>(picture.width) * picture.height) {
        *error = what + ": pixel count does not match its size";
        return false;
    }
    for (uint8_t value : picture.pixels) {
        if (value > 15) {
            *error = what + ": colour value " + std::to_string(value) + " is above 15";
            return false;
        }
    }
    return true;
}

}  // namespace

// Pixels 3 and 10 become the byte 0x3A. An odd width would lose its last column, but the member
// builders let through only multiples of 8.
std::vector<uint8_t> PackNibbleRows(const IndexedPicture& picture) {
    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(picture.width / 2) * picture.height);
    for (int y = 0; y < picture.height; y++)
        for (int x = 0; x + 1 < picture.width; x += 2)
            out.push_back(
                static_cast<uint8_t>((picture.at(x, y) & 15) << 4 | (picture.at(x + 1, y) & 15)));
    return out;
}

bool PaletteMemberData(std::span<const StoredColor> colors, std::vector<uint8_t>* out,
                       std::string* error) {
    if (colors.size() > 256) {
        *error = "palette: more than 256 entries";
        return false;
    }
    // Always 256 entries of 3 bytes; component c of entry i lands at i * 3 + c, so the green of
    // entry 2 is byte 7.
    std::vector<uint8_t> vga(768, 0);
    for (size_t i = 0; i < colors.size(); i++) {
        for (int c = 0; c < 3; c++) {
            if (colors[i][c] > 63) {
                *error = "palette: entry " + std::to_string(i) + " has a component above 63";
                return false;
            }
            vga[i * 3 + c] = colors[i][c];
        }
    }
    *out = BuildChunks({Container("PAL:", {Leaf("VGA:", vga)})});
    return true;
}

// A 320 x 200 screen gives 4 bytes of sizes and 32000 bytes of pixels before packing.
bool ScreenMemberData(const IndexedPicture& picture, int method, std::vector<uint8_t>* out,
                      std::string* error) {
    if (!CheckPicture(picture, "screen", error)) return false;
    if (method < 0 || method > 2) {
        *error = "screen: unknown packing method " + std::to_string(method);
        return false;
    }
    std::vector<uint8_t> dim;
    bytes::AppendLe16(dim, static_cast<uint16_t>(picture.width));
    bytes::AppendLe16(dim, static_cast<uint16_t>(picture.height));
    *out = BuildChunks({Container(
        "SCR:", {Leaf("DIM:", dim), PackedLeaf("BIN:", method, PackNibbleRows(picture))})});
    return true;
}

bool SheetMemberData(std::span<const IndexedPicture> sprites, int method, bool withVga,
                     std::vector<uint8_t>* out, std::string* error) {
    if (sprites.empty() || sprites.size() > 65535) {
        *error = "sheet: " + std::to_string(sprites.size()) + " sprites (1 to 65535 allowed)";
        return false;
    }
    if (method < 0 || method > 2) {
        *error = "sheet: unknown packing method " + std::to_string(method);
        return false;
    }
    // Holds the count, then all widths, then all heights: 14 bytes for 3 sprites. These are
    // written before the sprites are checked, but a bad sprite ends the call below before the list
    // is used.
    std::vector<uint8_t> info;
    bytes::AppendLe16(info, static_cast<uint16_t>(sprites.size()));
    for (const IndexedPicture& sprite : sprites) bytes::AppendLe16(info, sprite.width);
    for (const IndexedPicture& sprite : sprites) bytes::AppendLe16(info, sprite.height);
    // Sprites follow each other with no gaps or stored offsets, so their order must match the size
    // lists. After a 16 x 8 sprite of 64 bytes, the next one starts at byte 64.
    std::vector<uint8_t> bin;
    for (size_t i = 0; i < sprites.size(); i++) {
        if (!CheckPicture(sprites[i], "sheet: sprite " + std::to_string(i), error)) return false;
        std::vector<uint8_t> rows = PackNibbleRows(sprites[i]);
        bin.insert(bin.end(), rows.begin(), rows.end());
    }
    std::vector<ChunkNode> children = {Leaf("INF:", info), PackedLeaf("BIN:", method, bin)};
    // Filled with zeros, as long as the pixel data before packing.
    if (withVga) children.push_back(PackedLeaf("VGA:", method, std::vector<uint8_t>(bin.size())));
    *out = BuildChunks({Container("BMP:", children)});
    return true;
}

}  // namespace archive_tools
