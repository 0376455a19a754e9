// resarc on what a hostile or unlucky user gives it: folders and links where files belong, damaged
// archives, chunk trees and packed data. Each ends with a message naming the file and the cause,
// and exit 1, never with a signal.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "resarc_fixture.h"
#include "tools/archive_tools/archive_writer.h"
#include "tools/archive_tools/chunk_builder.h"
#include "tools/archive_tools/pack_encoders.h"

namespace {

using resarc_test::Bytes;
using resarc_test::Le32;
using resarc_test::Resarc;
namespace fs = std::filesystem;

// A 16 x 8 screen, packed, that the engine draws.
archive_tools::ArchiveMember Screen() {
    std::vector<uint8_t> nibbles(16 * 8 / 2);
    for (size_t i = 0; i < nibbles.size(); ++i) nibbles[i] = static_cast<uint8_t>(i * 17);
    return {"SEA.SCR", archive_tools::BuildChunks({archive_tools::Container(
                           "SCR:", {archive_tools::Leaf("DIM:", std::vector<uint8_t>{16, 0, 8, 0}),
                                    archive_tools::PackedLeaf("BIN:", 2, nibbles)})})};
}

class BadInput : public Resarc {
  protected:
    // An archive of the screen (first, at offset 0) and a text member, by our packer.
    void Pack(const std::string& dir) {
        std::string error;
        ASSERT_TRUE(archive_tools::WriteArchive(
            (folder_ / dir).string(), {Screen(), {"NOTES.TXT", Bytes("notes\n")}}, &error))
            << error;
    }
    void Replace(const fs::path& name, const std::function<void(const fs::path&)>& with) {
        fs::remove_all(folder_ / name);
        with(folder_ / name);
    }
};

// Faults of the archive's two files. list and render both name the file and the cause (render
// used to say only that there was no such member).
TEST_F(BadInput, DamagedArchivesAreRefusedWithTheFileAndTheCause) {
    const auto folder = [](const fs::path& path) { fs::create_directory(path); };
    const auto dangling = [](const fs::path& path) { fs::create_symlink("gone", path); };
    struct Case {
        const char* name;
        std::function<void()> damage;
        std::string message;
        // Whether render, which reads one member, fails too (a fault in another member's header
        // does not concern it).
        bool renderFails = true;
    };
    const Case cases[] = {
        {"index is a folder", [&] { Replace("arc/RESOURCE.MAP", folder); },
         "arc/RESOURCE.MAP: is a folder"},
        {"index is a dangling link", [&] { Replace("arc/RESOURCE.MAP", dangling); },
         "arc/RESOURCE.MAP: is a symbolic link to nothing"},
        {"index is truncated", [&] { fs::resize_file(folder_ / "arc/RESOURCE.MAP", 10); },
         "arc/RESOURCE.MAP: is truncated"},
        {"data file is missing", [&] { fs::remove(folder_ / "arc/RESOURCE.001"); },
         "arc/RESOURCE.001: No such file or directory"},
        {"data file is a folder", [&] { Replace("arc/RESOURCE.001", folder); },
         "arc/RESOURCE.001: is a folder"},
        {"data file is empty", [&] { fs::resize_file(folder_ / "arc/RESOURCE.001", 0); },
         "arc/RESOURCE.001: is empty"},
        {"the last member's header is cut short",
         [&] {
             const auto size = fs::file_size(folder_ / "arc/RESOURCE.001");
             fs::resize_file(folder_ / "arc/RESOURCE.001", size - 6 - 17 + 10);
         },
         "entry 1 points past the end of arc/RESOURCE.001", false},
        {"a member declares 0xFFFFFFFF bytes",
         [&] { Patch("arc/RESOURCE.001", 13, Le32(0xFFFFFFFF)); },
         "member SEA.SCR declares 4294967295 bytes, which run past the end of arc/RESOURCE.001"},
    };
    for (const Case& c : cases) {
        fs::remove_all(folder_ / "arc");
        Pack("arc");
        ASSERT_EQ(Run(Tool() + " list arc"), 0) << c.name << Errors();
        ASSERT_EQ(Run(Tool() + " render arc SEA.SCR sea.png"), 0) << c.name << Errors();
        c.damage();
        EXPECT_EQ(Run(Tool() + " list arc"), 1) << c.name;
        EXPECT_NE(Errors().find(c.message), std::string::npos) << c.name << "\n" << Errors();
        const int rendered = Run(Tool() + " render arc SEA.SCR sea.png");
        if (c.renderFails) {
            EXPECT_EQ(rendered, 1) << c.name;
            EXPECT_NE(Errors().find(c.message), std::string::npos) << c.name << "\n" << Errors();
        } else {
            EXPECT_EQ(rendered, 0) << c.name << Errors();
        }
    }
}

// Any path that is not a readable regular file, for every command that reads one.
TEST_F(BadInput, PathsThatAreNotRegularFilesAreNamedAndRefused) {
    fs::create_directory(folder_ / "somedir");
    fs::create_symlink("nowhere", folder_ / "dangling");
    Write("in/GOOD.BIN", Bytes("good"));
    Write("locked.bin", Bytes("locked"));
    fs::permissions(folder_ / "locked.bin", fs::perms::none);
    struct Case {
        std::string line;
        std::string message;
        bool needsNonRoot = false;
    };
    const Case cases[] = {
        {" chunks somedir", "somedir: is a folder"},
        {" chunks dangling", "dangling: is a symbolic link to nothing"},
        {" chunks missing.bmp", "missing.bmp: No such file or directory"},
        {" chunks locked.bin", "locked.bin: Permission denied", true},
        {" pack out in/GOOD.BIN somedir", "somedir: is a folder"},
        {" pack out in/GOOD.BIN dangling", "dangling: is a symbolic link to nothing"},
        {" pack out locked.bin", "locked.bin: Permission denied", true},
        {" list somedir", "somedir/RESOURCE.MAP: No such file or directory"},
    };
    for (const Case& c : cases) {
        if (c.needsNonRoot && IsRoot()) continue;
        EXPECT_EQ(Run(Tool() + c.line), 1) << c.line;
        EXPECT_NE(Errors().find(c.message), std::string::npos) << c.line << "\n" << Errors();
    }
    EXPECT_FALSE(fs::exists(folder_ / "out" / "RESOURCE.MAP"));
}

// A chunk that claims more than the file holds is shown as such, and its packed-data header,
// which would lie past the end, is not read.
TEST_F(BadInput, ChunksNeverReadsPastTheFile) {
    struct Case {
        std::vector<uint8_t> file;
        std::string message;
    };
    std::vector<uint8_t> leaf = Bytes("TT3:");
    const std::vector<uint8_t> size = Le32(0x100);
    leaf.insert(leaf.end(), size.begin(), size.end());
    std::vector<uint8_t> inner = Bytes("ADS:");
    const std::vector<uint8_t> innerSize = Le32(0x80000000u | 8);
    inner.insert(inner.end(), innerSize.begin(), innerSize.end());
    inner.insert(inner.end(), {'S', 'C', 'R', ':', 0x40, 0, 0, 0});
    const Case cases[] = {
        {leaf, "chunk TT3: at offset 0 runs past"},
        {inner, "chunk ADS:SCR: at offset 8 runs past"},
    };
    for (const Case& c : cases) {
        Write("CUT.BIN", c.file);
        EXPECT_EQ(Run(Tool() + " chunks CUT.BIN"), 1);
        EXPECT_NE(Errors().find(c.message), std::string::npos) << Errors();
        EXPECT_EQ(Output().find("method"), std::string::npos) << Output();
    }
}

// Damaged packed data: what came before the damage is written, then the cause and the input byte.
TEST_F(BadInput, DecodeReportsDamageAndWhereItWas) {
    // 9-bit codes, least-significant bit first.
    const auto codes = [](std::vector<uint32_t> list) {
        std::vector<uint8_t> out((list.size() * 9 + 7) / 8);
        for (size_t i = 0; i < list.size(); ++i)
            for (int bit = 0; bit < 9; ++bit)
                if (list[i] >> bit & 1)
                    out[(i * 9 + bit) / 8] |= uint8_t(1u << ((i * 9 + bit) % 8));
        return out;
    };
    struct Case {
        const char* name;
        int method;
        std::vector<uint8_t> packed;
        std::string decoded;
        std::string message;
    };
    const Case cases[] = {
        {"first code 300", 2, codes({300}), "", "the first code is above 255, at byte 0"},
        {"a code past the next free code", 2, codes({'A', 'B', 'C', 300}), "ABC",
         "a code is past the next free code, at byte 3"},
        {"a run without its byte",
         1,
         {0x02, 'a', 'b', 0x85},
         "ab",
         "a run-length code is cut short by the end of the data, at byte 3"},
        {"a copy cut short",
         1,
         {0x83, 'x', 0x05, 'c'},
         "xxxc",
         "a run-length code is cut short by the end of the data, at byte 2"},
    };
    for (const Case& c : cases) {
        Write("packed", c.packed);
        EXPECT_EQ(Run(Tool() + " decode " + std::to_string(c.method) + " <packed"), 1) << c.name;
        EXPECT_EQ(Output(), c.decoded) << c.name;
        EXPECT_NE(Errors().find("damaged data: " + c.message), std::string::npos) << c.name << "\n"
                                                                                  << Errors();
    }
    // Sound data, also read through a pipe.
    Write("text", Bytes("abcabcabcabcabcabc"));
    for (const char* method : {"0", "1", "2"}) {
        EXPECT_EQ(Run("cat text | " + Tool() + " encode " + method + " | " + Tool() + " decode " +
                      method + " >back"),
                  0)
            << method << Errors();
        EXPECT_EQ(ReadText("back"), "abcabcabcabcabcabc") << method;
    }
}

}  // namespace
