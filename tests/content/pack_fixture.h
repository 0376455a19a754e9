// What the pack's tests share: where the built pack is, which members the generators of this
// tree declare, and the resources the engine asks for by name.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace content_test {

inline std::filesystem::path PackDir() {
    return TIDE_PACK_DIR;
}

inline std::vector<std::string> SplitList(std::string_view text) {
    std::vector<std::string> out;
    while (!text.empty()) {
        const size_t bar = text.find('|');
        out.emplace_back(text.substr(0, bar));
        text = bar == std::string_view::npos ? std::string_view() : text.substr(bar + 1);
    }
    return out;
}

// The members the generator folders declare, in archive order.
inline std::vector<std::string> DeclaredMembers() {
    return SplitList(TIDE_PACK_MEMBER_LIST);
}
// The generator programs, each run as `<program> <members folder>`.
inline std::vector<std::string> Generators() {
    return SplitList(TIDE_PACK_GENERATOR_LIST);
}
// The script members and the texts they are assembled from.
struct ScriptSource {
    std::string member;
    std::string text;
};
inline std::vector<ScriptSource> ScriptSources() {
    const std::vector<std::string> items = SplitList(TIDE_PACK_SCRIPT_LIST);
    std::vector<ScriptSource> sources;
    for (size_t i = 0; i + 1 < items.size(); i += 2) sources.push_back({items[i], items[i + 1]});
    return sources;
}

// Every resource that the start-up, the island and the walk load by name.
inline const std::vector<std::string>& NamedResources() {
    static const std::vector<std::string> names = {
        "PAKKMAIN.PAL", "INTRO.SCR",    "OCEAN00.SCR", "OCEAN01.SCR", "OCEAN02.SCR",
        "NIGHT.SCR",    "BACKGRND.BMP", "MRAFT.BMP",   "HOLIDAY.BMP", "PAKKWALK.BMP"};
    return names;
}

// The named resources that no generator of this tree declares. A tree that holds only some of
// the pack's generator folders cannot have them; the tests that need them skip and say which.
inline std::vector<std::string> UndeclaredResources() {
    const std::vector<std::string> declared = DeclaredMembers();
    std::vector<std::string> missing;
    for (const std::string& name : NamedResources())
        if (std::find(declared.begin(), declared.end(), name) == declared.end())
            missing.push_back(name);
    return missing;
}

inline std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

}  // namespace content_test

// Skips the test when the tree lacks a generator of a resource the engine needs.
#define SKIP_UNLESS_PACK_COMPLETE()                                                      \
    do {                                                                                 \
        const std::vector<std::string> undeclared = content_test::UndeclaredResources(); \
        if (!undeclared.empty())                                                         \
            GTEST_SKIP() << "no generator in this tree makes "                           \
                         << content_test::Joined(undeclared);                            \
    } while (0)
