// A tiny bitmap font file of our own, in the BDF text format, for the font tests: one face of a
// family name no machine has, with a checkered 'A' that no other face draws and a blank space.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

namespace gdi_test {

// The rows of the 8 x 10 'A', most significant bit on the left.
inline constexpr unsigned char kCheckerRows[10] = {0xAA, 0x55, 0xAA, 0x55, 0xAA,
                                                   0x55, 0xAA, 0x55, 0xAA, 0x55};
inline constexpr int kCheckerAscent = 8;
inline constexpr int kCheckerDescent = 2;

inline void WriteCheckerFont(const std::filesystem::path& file, const std::string& family) {
    std::ofstream out(file, std::ios::binary);
    out << "STARTFONT 2.1\n"
           "FONT -tide-checker-medium-r-normal--10-100-75-75-c-80-iso10646-1\n"
           "SIZE 10 75 75\n"
           "FONTBOUNDINGBOX 8 10 0 -2\n"
           "STARTPROPERTIES 5\n"
           "FAMILY_NAME \""
        << family
        << "\"\n"
           "FONT_ASCENT 8\n"
           "FONT_DESCENT 2\n"
           "CHARSET_REGISTRY \"ISO10646\"\n"
           "CHARSET_ENCODING \"1\"\n"
           "ENDPROPERTIES\n"
           "CHARS 2\n"
           "STARTCHAR space\nENCODING 32\nSWIDTH 500 0\nDWIDTH 8 0\nBBX 8 10 0 -2\nBITMAP\n";
    for (int i = 0; i < 10; ++i) out << "00\n";
    out << "ENDCHAR\n"
           "STARTCHAR A\nENCODING 65\nSWIDTH 500 0\nDWIDTH 8 0\nBBX 8 10 0 -2\nBITMAP\n";
    static const char* kHex = "0123456789ABCDEF";
    for (unsigned char row : kCheckerRows) out << kHex[row >> 4] << kHex[row & 15] << "\n";
    out << "ENDCHAR\nENDFONT\n";
}

}  // namespace gdi_test
