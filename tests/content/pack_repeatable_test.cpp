// The pack is a pure function of the sources: every generator run again and every script text
// assembled again, twice, into fresh folders give the same member bytes, and packing them gives
// the archive the build made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pack_fixture.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

std::vector<char> Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

std::string Quoted(const std::string& text) {
    return "'" + text + "'";
}

std::vector<std::string> FileNames(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Runs every generator into folder/members, assembles every script text there, and packs the
// members, in the order of their names, into folder/pack.
void BuildPackInto(const fs::path& folder) {
    const fs::path members = folder / "members";
    fs::create_directories(members);
    fs::create_directories(folder / "pack");
    for (const std::string& generator : content_test::Generators()) {
        const std::string command = Quoted(generator) + " " + Quoted(members.string());
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    for (const content_test::ScriptSource& script : content_test::ScriptSources()) {
        const std::string command = Quoted(TIDE_SCRIPTASM_PATH) + " asm " + Quoted(script.text) +
                                    " " + Quoted((members / script.member).string());
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    std::string pack = Quoted(TIDE_RESARC_PATH) + " pack " + Quoted((folder / "pack").string());
    for (const std::string& name : FileNames(members))
        pack += " " + Quoted((members / name).string());
    ASSERT_EQ(std::system(pack.c_str()), 0) << pack;
}

TEST(PackBuild, TwoRunsOfTheGeneratorsAndThePackerGiveTheSameBytesAsTheBuild) {
    test_support::TempFolder first("pack-first"), second("pack-second");
    ASSERT_NO_FATAL_FAILURE(BuildPackInto(first.path()));
    ASSERT_NO_FATAL_FAILURE(BuildPackInto(second.path()));

    // Each generator writes exactly the members it declares, and the scripts make the rest.
    std::vector<std::string> declared = content_test::DeclaredMembers();
    std::sort(declared.begin(), declared.end());
    ASSERT_EQ(FileNames(first / "members"), declared);
    ASSERT_EQ(FileNames(second / "members"), declared);
    for (const std::string& name : declared) {
        const std::vector<char> bytes = Bytes(first / "members" / name);
        EXPECT_FALSE(bytes.empty()) << name;
        EXPECT_TRUE(bytes == Bytes(second / "members" / name)) << name << " differs between runs";
    }
    for (const char* file : {"RESOURCE.MAP", "RESOURCE.001"}) {
        const std::vector<char> bytes = Bytes(first / "pack" / file);
        EXPECT_TRUE(bytes == Bytes(second / "pack" / file)) << file << " differs between runs";
        EXPECT_TRUE(bytes == Bytes(content_test::PackDir() / file))
            << file << " differs from the one the build made";
    }
}

}  // namespace
