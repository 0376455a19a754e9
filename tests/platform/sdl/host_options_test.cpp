// The options the platform's program start takes before the program sees its command line:
// XScreenSaver's window and root, the display mode, the preview request.
#include <gtest/gtest.h>
#include <platform/program_main.h>
#include <winapi.h>

#include <string>
#include <vector>

// The program start that these options belong to calls the program's entry; this test program
// has none of its own.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    return 0;
}

namespace {

using platform::HostOptions;
using platform::ReadHostOptions;
using platform::ReadWindowId;

HostOptions Read(std::vector<std::string> args, const char* saverWindow = nullptr) {
    std::vector<const char*> argv{"tideplay"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    return ReadHostOptions(static_cast<int>(argv.size()), argv.data(), saverWindow);
}

TEST(HostOptions, TakeTheSaverWindowAndLeaveTheRestToTheProgram) {
    struct Case {
        std::vector<std::string> args;
        const char* saverWindow;
        uint64_t windowId;
        bool root;
        std::vector<std::string> program;
        size_t messages;
    };
    const Case cases[] = {
        // Into a window, the saver runs unless the command line asks for something else.
        {{"--root"}, nullptr, 0, true, {"/s"}, 0},
        {{"-root"}, nullptr, 0, true, {"/s"}, 0},
        {{"-window-id", "0x1a"}, nullptr, 0x1a, false, {"/s"}, 0},
        {{"--window-id", "12", "/c"}, nullptr, 12, false, {"/c"}, 0},
        {{}, "0x2B", 0x2b, false, {"/s"}, 0},
        {{"--root"}, "4660", 4660, true, {"/s"}, 0},
        // The option wins over the environment.
        {{"--window-id", "7"}, "0x99", 7, false, {"/s"}, 0},
        // Values that are no window id are ignored, with a message.
        {{"/s"}, "nonsense", 0, false, {"/s"}, 1},
        {{}, "0x", 0, false, {}, 1},
        {{"--window-id", "zz", "/s"}, nullptr, 0, false, {"/s"}, 1},
        {{"/s", "--window-id"}, nullptr, 0, false, {"/s"}, 1},
        // Nothing of ours: the command line goes through as it is.
        {{"/S", "extra", "-x"}, nullptr, 0, false, {"/S", "extra", "-x"}, 0},
        {{}, nullptr, 0, false, {}, 0},
        {{}, "", 0, false, {}, 0},
    };
    for (const Case& c : cases) {
        HostOptions options = Read(c.args, c.saverWindow);
        std::string label = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(options.windowId, c.windowId) << label;
        EXPECT_EQ(options.root, c.root) << label;
        EXPECT_EQ(options.arguments, c.program) << label;
        EXPECT_EQ(options.messages.size(), c.messages) << label;
    }
}

TEST(HostOptions, ScreenModeAndPreview) {
    HostOptions scaled = Read({"--screen", "640x480", "/s"});
    EXPECT_TRUE(scaled.screenGiven);
    EXPECT_EQ(scaled.screenWidth, 640);
    EXPECT_EQ(scaled.screenHeight, 480);
    EXPECT_EQ(scaled.arguments, std::vector<std::string>{"/s"});
    // The last one counts, so a setting can override the command's own.
    HostOptions native = Read({"-screen", "640x480", "--screen", "native"});
    EXPECT_TRUE(native.screenGiven);
    EXPECT_EQ(native.screenWidth, 0);
    for (const char* bad : {"640", "0x480", "640x99999", "big"}) {
        HostOptions options = Read({"--screen", bad});
        EXPECT_FALSE(options.screenGiven) << bad;
        EXPECT_EQ(options.messages.size(), 1u) << bad;
    }

    struct Preview {
        std::vector<std::string> args;
        uint64_t parent;
    };
    const Preview previews[] = {
        {{"/p", "1234"}, 1234}, {{"-P", "0x10"}, 16}, {{"/p:77"}, 77},
        {{"-p:0x1F"}, 31},      {{"/p"}, 0},          {{"/p", "window"}, 0},
        {{"/s", "/p", "5"}, 0}, {{"/px", "5"}, 0},
    };
    for (const Preview& p : previews) {
        HostOptions options = Read(p.args);
        EXPECT_EQ(options.previewParent, p.parent) << p.args[0];
        // The program sees the request as it came: it is only replaced when the preview window
        // exists.
        EXPECT_EQ(options.arguments, p.args) << p.args[0];
    }
}

TEST(ReadWindowId, HexOrDecimalWithinThirtyTwoBits) {
    uint64_t id = 0;
    EXPECT_TRUE(ReadWindowId("0xFFFFFFFF", &id));
    EXPECT_EQ(id, 0xFFFFFFFFu);
    EXPECT_TRUE(ReadWindowId("4294967295", &id));
    EXPECT_EQ(id, 0xFFFFFFFFu);
    for (const char* bad : {"", "0", "0x0", "0x", "4294967296", "0x100000000", "12a", "-5", " 7"})
        EXPECT_FALSE(ReadWindowId(bad, &id)) << bad;
}

}  // namespace
