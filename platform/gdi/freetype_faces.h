// The FreeType side of the font model: the one library instance and the open faces, shared by
// every realised font of the same file and face index.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <string>
#include <vector>

namespace platform::gdi {

// The library, started on first use; null when FreeType cannot start (text then falls back to
// the built-in font).
FT_Library FreeTypeLibrary();

// An open face and, for faces read from memory, the bytes it reads from.
struct FaceHandle {
    FT_Face face = nullptr;
    std::shared_ptr<const std::vector<uint8_t>> data;
    FaceHandle() = default;
    FaceHandle(const FaceHandle&) = delete;
    FaceHandle& operator=(const FaceHandle&) = delete;
    ~FaceHandle();
};

// Opens face `index` of a host file or of bytes in memory (data non-null; `file` then only
// names it for sharing). Faces are shared while any realised font holds them. Null on failure.
std::shared_ptr<FaceHandle> OpenFace(const std::string& file, int index,
                                     std::shared_ptr<const std::vector<uint8_t>> data);

}  // namespace platform::gdi
