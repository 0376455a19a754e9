// The engine's frame run whole on the headless device: command line, what ends the saver and
// what does not, the previous instance, the settings around the window's life and the error box.
#include <gtest/gtest.h>
#include <winapi.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/archive/resource_stream.h"
#include "engine/base/base_state.h"
#include "engine/base/settings.h"
#include "engine/base/trace.h"
#include "engine/frame/frame.h"
#include "engine/graphics/surfaces.h"
#include "engine/graphics/update_rects.h"
#include "platform/headless.h"
#include "support/temp_folder.h"
#include "tools/archive_tools/archive_writer.h"

namespace hl = platform::headless;
namespace fs = std::filesystem;

namespace {

// Gives each test its own Windows and temp folders and a freshly started 640 x 480 device. A test
// usually schedules input with After or At, calls Run to drive the program through that script,
// and then compares what the device recorded: windows, beeps, message boxes and the settings file.
// Input has to be scheduled before Run, because Run comes back only when the program has ended or
// the time limit is reached.
class SaverFrame : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(dir_ / "windows");
        fs::create_directories(dir_ / "temp");
        // The settings file is written to and read back from the folder this variable names, so a
        // test sees no settings but its own. IniText looks in the same place.
        setenv("WINDIR", (dir_ / "windows").c_str(), 1);
        setenv("TEMP", (dir_ / "temp").c_str(), 1);
        hl::Start({.width = 640, .height = 480, .programName = "tideplay"});
        ResetFrameState();
        ResetBaseState();
        // These tests drive the frame alone; the engine's own start-up has tests of its own.
        SetEngineStartForTests([] { Frame.started = true; });
    }
    // The stubbed start, the frame and base state and the environment are process-wide and would
    // outlive the fixture. Left in place, the two variables would still name this test's folder in
    // the next test.
    void TearDown() override {
        SetEngineStartForTests(nullptr);
        hl::Stop();
        ResetFrameState();
        ResetBaseState();
        unsetenv("WINDIR");
        unsetenv("TEMP");
    }

    // The limit is in the device's milliseconds. A saver that nothing ends comes back with
    // TimeLimit, which is how the tests prove that an input was ignored, so scheduled input has to
    // fall before the limit.
    hl::ProgramResult Run(const char* commandLine, uint64_t limitMs = 2000) {
        return hl::RunWinMain(TidePlayMain, commandLine, limitMs);
    }

    // Stores the value as it stands, already scrambled. Call it before Run or ReadSettings: the
    // saver reads its settings when the window is created, and a later change to the file would go
    // unnoticed.
    void SetPassword(const char* scrambled) {
        WritePrivateProfileStringA(kSettingsSection, "Password", scrambled, kSettingsFile);
    }
    // Every password prompt is answered with Escape 10 ms after it opens (a refusal).
    static void RefusePrompts() {
        // WM_INITDIALOG arrives before the dialog is shown, so the Escape is put off by 10 ms. A
        // prompt opened at 200 ms is therefore refused at 210 ms, the figure the beep times below
        // rest on.
        hl::SetMessageObserver([](HWND, UINT message, WPARAM, LPARAM) {
            if (message == WM_INITDIALOG) hl::After(10, [] { hl::KeyPress(VK_ESCAPE); });
        });
    }

    // Returns an empty string when no file exists, which a test uses to show that nothing has been
    // written yet. Both spellings are tried because file names may be case-sensitive on the host.
    std::string IniText() {
        std::ifstream in(dir_ / "windows" / "TIDEPLAY.INI");
        if (!in) in.open(dir_ / "windows" / "tideplay.ini");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Looks through the windows created since the device was started, including those already
    // destroyed, so it still answers after Run has ended the saver. DialogOpen differs: it looks
    // at the windows open right now.
    bool SaverWindowCreated() {
        for (const auto& w : hl::CreatedWindows())
            if (w.className == kSaverClassName) return true;
        return false;
    }
    // Returns an empty record when there is no saver window, so check SaverWindowCreated first.
    static hl::WindowInfo SaverWindow() {
        for (const auto& w : hl::CreatedWindows())
            if (w.className == kSaverClassName) return w;
        return {};
    }
    static bool DialogOpen() {
        for (const auto& w : hl::TopLevelWindows())
            if (w.className == WC_DIALOG) return true;
        return false;
    }

    // Has to stay above dir_, since members are initialised in the order of declaration and dir_
    // is taken from this one.
    test_support::TempFolder folder_{"frame"};
    const fs::path& dir_ = folder_.path();
};

// A running case has to last until the key at 200 ms, and a configuring case has to return by
// itself without ever creating the saver window. The empty line does both: its dialog is cancelled
// at 100 ms and the saver then runs until the key.
TEST_F(SaverFrame, CommandLineChoosesBetweenConfiguringAndRunning) {
    EXPECT_EQ(ParseSaverCommandLine("/S"), SaverMode::Run);
    EXPECT_EQ(ParseSaverCommandLine(nullptr), SaverMode::ConfigureThenRun);
    struct Case {
        const char* line;
        bool runs;
    };
    const Case cases[] = {
        {"/S", true},      {"-s", true},      {"s", true},      {"/saver", true},
        {"/c", false},     {"C:1234", false}, {"-C 99", false}, {"", true},
        {"/p 1234", true}, {"x", true},       {"//s", true},  // only one '-' or '/' is skipped: the
                                                              // second '/' is "anything else"
    };
    for (const Case& c : cases) {
        // Each case needs a new device, because "/c" follows four running cases and must find no
        // saver window among those created.
        hl::Start({.width = 640, .height = 480, .programName = "tideplay"});
        ResetFrameState();
        // The configuration dialog, where it is shown, is cancelled before the key.
        hl::After(100, [] {
            // The check matters for the cases without a dialog: an unconditional Escape would
            // reach the saver itself and end it at 100 ms instead of 200.
            if (DialogOpen()) hl::KeyPress(VK_ESCAPE);
        });
        hl::After(200, [] { hl::KeyPress(VK_SPACE); });
        hl::ProgramResult r = Run(c.line);
        if (c.runs) {
            EXPECT_EQ(r.reason, hl::EndReason::Exited) << c.line;
            EXPECT_EQ(r.endMs, 200u) << c.line;
            ASSERT_TRUE(SaverWindowCreated()) << c.line;
            const hl::WindowInfo w = SaverWindow();
            EXPECT_EQ(w.title, kSaverClassName);
            // WS_CAPTION is in the mask but not in the expected value, so a window with a title
            // bar fails here.
            EXPECT_EQ(w.style & (WS_POPUP | WS_VISIBLE | WS_CAPTION),
                      static_cast<DWORD>(WS_POPUP | WS_VISIBLE));
            EXPECT_EQ(w.rect.right - w.rect.left, 640);
            EXPECT_EQ(w.rect.bottom - w.rect.top, 480);
        } else {
            EXPECT_EQ(r.reason, hl::EndReason::Returned) << c.line;
            EXPECT_FALSE(SaverWindowCreated()) << c.line;
        }
        EXPECT_EQ(r.exitCode, 0) << c.line;
    }
}

// The whole value has to be "1": "11" shows that a matching first character is not enough, and the
// empty string counts as off. The case that turns the trace on comes first, so a flag left
// standing would show up in the next one.
TEST_F(SaverFrame, TheStartSendsTheTraceToStandardErrorOnlyWithTideDebugOne) {
    struct Case {
        const char* value;  // nullptr: not set
        bool traces;
    };
    const Case cases[] = {{"1", true}, {nullptr, false}, {"0", false}, {"", false}, {"11", false}};
    for (const Case& c : cases) {
        const std::string shown = c.value ? c.value : "(not set)";
        // Has to come before Run, which takes the variable's value over during the start.
        ResetBaseState();
        if (c.value)
            setenv("TIDE_DEBUG", c.value, 1);
        else
            unsetenv("TIDE_DEBUG");
        EXPECT_EQ(Run("/c").exitCode, 0) << shown;
        EXPECT_EQ(TraceEnabled(), c.traces) << shown;
        ::testing::internal::CaptureStderr();
        // Written by the test itself after the run, so the comparison covers this one line and
        // nothing the program may have written earlier.
        TraceOut("nested call limit reached at %d\n", 8);
        const std::string written = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(written, c.traces ? "nested call limit reached at 8\n" : "") << shown;
    }
    // TearDown does not clear this variable, so it must not be left set for later tests.
    unsetenv("TIDE_DEBUG");
    ResetBaseState();
}

// The distance is the sum of the horizontal and vertical offsets: from (100, 100), the point (102,
// 101) is 2 + 1 = 3 away and ignored, while (102, 102) is 2 + 2 = 4 and ends the saver. A
// straight-line distance would be about 2.8 there and would not. The drifting case moves one pixel
// at a time, so it ends only if the origin stays at the first position instead of following the
// mouse.
TEST_F(SaverFrame, MouseMovesEndTheSaverOnlyBeyondThreePixelsFromTheFirstPosition) {
    struct Move {
        int x, y;
    };
    struct Case {
        const char* what;
        std::vector<Move> moves;  // one every 100 ms, the first at 100 ms
        bool ends;
    };
    const Case cases[] = {
        {"first move anywhere", {{0, 0}}, false},
        {"3 pixels", {{100, 100}, {102, 101}}, false},
        {"4 pixels", {{100, 100}, {102, 102}}, true},
        {"back and forth within 3", {{100, 100}, {103, 100}, {97, 100}, {100, 97}}, false},
        {"small steps that drift 4 away",
         {{100, 100}, {101, 100}, {102, 100}, {103, 100}, {104, 100}},
         true},
    };
    for (const Case& c : cases) {
        hl::Start({.width = 640, .height = 480, .programName = "tideplay"});
        ResetFrameState();
        // The moves are placed at absolute times counted from here, 100 ms apart. The longest list
        // has five, so the last falls at 500 ms, well inside the limit of 1000.
        uint64_t at = hl::Now();
        for (const Move& m : c.moves) {
            at += 100;
            hl::At(at, [m] { hl::MouseMove(m.x, m.y); });
        }
        hl::ProgramResult r = Run("/s", 1000);
        EXPECT_EQ(r.reason, c.ends ? hl::EndReason::Exited : hl::EndReason::TimeLimit) << c.what;
        if (c.ends) {
            // The end must come with the last move and not sooner: 200 ms for two moves, 500 ms
            // for the drift of five.
            EXPECT_EQ(r.endMs, 100u * c.moves.size()) << c.what;
        }
    }
}

// Releases have to be ignored, since the key or button that launched the saver may be let go only
// after its window is up.
TEST_F(SaverFrame, KeysAndButtonsEndTheSaverButReleasesDoNot) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        void (*input)();
        bool ends;
    };
    const Case cases[] = {
        {"key", [] { hl::KeyDown('A'); }, true},
        {"system key", [] { hl::KeyDown(VK_MENU); }, true},
        {"left button", [] { hl::MouseDown(hl::Button::Left); }, true},
        {"right button", [] { hl::MouseDown(hl::Button::Right); }, true},
        {"middle button", [] { hl::MouseDown(hl::Button::Middle); }, true},
        {"key release", [] { hl::KeyUp('A'); }, false},
        {"button release", [] { hl::MouseUp(hl::Button::Left); }, false},
    };
    for (const Case& c : cases) {
        hl::Start({.width = 640, .height = 480, .programName = "tideplay"});
        ResetFrameState();
        // Without an end the run goes on to 1000 ms, leaving 700 ms in which a wrongly accepted
        // release would show.
        hl::After(300, c.input);
        hl::ProgramResult r = Run("/s", 1000);
        EXPECT_EQ(r.reason, c.ends ? hl::EndReason::Exited : hl::EndReason::TimeLimit) << c.what;
        EXPECT_EQ(r.exitCode, 0) << c.what;
    }
}

// The counterpart of the tests without a password: there a key, a button or the loss of activation
// each ends the saver at once. Here the first two lead to a prompt, which is refused, and the
// third is ignored.
TEST_F(SaverFrame, WithAStoredPasswordInputAndActivationLossDoNotEndIt) {
    SetPassword("\x7F\x66");
    RefusePrompts();
    hl::After(100, [] { hl::KeyPress('A'); });
    hl::After(200, [] { hl::Click(hl::Button::Left); });
    hl::After(300, [] { hl::DeactivateApp(); });
    hl::ProgramResult r = Run("/s", 1000);
    EXPECT_EQ(r.reason, hl::EndReason::TimeLimit);
    // The refused prompt sounds the warning beep, once for the key and once for the button; the
    // loss of activation asks nothing.
    ASSERT_EQ(hl::Beeps().size(), 2u);
    EXPECT_EQ(hl::Beeps()[0].type, static_cast<UINT>(MB_ICONEXCLAMATION));
    // The prompts open at 100 and 200 ms and are refused 10 ms later, so the beeps lie at 110 and
    // 210 ms.
    EXPECT_EQ(hl::Beeps()[0].timeMs, hl::Beeps()[1].timeMs - 100);
}

// The positions tell a forgotten origin from a kept one. In the first case (111, 111) is 22 pixels
// from the old origin (100, 100), so a kept origin would ask again at 300 ms. Had the asking
// position (110, 110) become the origin, (113, 112) would be 5 pixels away and ask at 400 ms. In
// the second case (140, 140) is 80 pixels from the old origin and still asks nothing.
TEST_F(SaverFrame, AfterARefusedPasswordTheNextMoveOnlyRecordsANewOrigin) {
    struct Event {
        uint64_t at;
        int x, y;  // a mouse move; x < 0: a key press
    };
    struct Case {
        const char* what;
        std::vector<Event> events;
        std::vector<uint64_t> beeps;  // prompts refused 10 ms after they open, from the start
    };
    const Case cases[] = {
        {"asked by a move",
         {
             {100, 100, 100},  // records the origin
             {200, 110, 110},  // far: the prompt refuses, the origin is forgotten
             {300, 111, 111},  // records a new origin
             {400, 113, 112},  // 3 pixels from it
             {500, 115, 113},  // 6 pixels from it: asked again
         },
         {210, 510}},
        {"asked by a key",
         {
             {100, 100, 100},  // records the origin
             {200, -1, 0},     // the prompt refuses; the cursor may be anywhere afterwards
             {300, 140, 140},  // records a new origin
             {400, 145, 145},  // 10 pixels from it: asked again
         },
         {210, 410}},
    };
    for (const Case& c : cases) {
        hl::Start({.width = 640, .height = 480, .programName = "tideplay"});
        ResetFrameState();
        ResetBaseState();
        SetPassword("\x7F\x66");
        RefusePrompts();
        // Beep times are absolute, so the start is kept to place the events and later taken off
        // again for the comparison.
        const uint64_t start = hl::Now();
        for (const Event& e : c.events) {
            hl::At(start + e.at, [e] {
                if (e.x < 0)
                    hl::KeyPress('A');
                else
                    hl::MouseMove(e.x, e.y);
            });
        }
        hl::ProgramResult r = Run("/s", 1000);
        EXPECT_EQ(r.reason, hl::EndReason::TimeLimit) << c.what;
        std::vector<uint64_t> beeps;
        for (const auto& b : hl::Beeps()) beeps.push_back(b.timeMs - start);
        // Comparing the whole list also catches an extra prompt, not just a missing one.
        EXPECT_EQ(beeps, c.beeps) << c.what;
    }
}

TEST_F(SaverFrame, LosingTheActivationEndsTheSaverWithoutAPassword) {
    hl::After(250, [] { hl::DeactivateApp(); });
    hl::ProgramResult r = Run("/s", 1000);
    EXPECT_EQ(r.reason, hl::EndReason::Exited);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.endMs, 250u);
}

// Covers two ways of finding the lock taken: held by the test from outside, and held by a saver
// whose message loop is running. In both the second start returns 1 before it creates a window.
TEST_F(SaverFrame, ASecondStartReturnsOneWithoutAWindow) {
    ASSERT_TRUE(hl::HoldInstanceLock("tideplay"));
    ::testing::internal::CaptureStderr();
    hl::ProgramResult r = Run("/s", 1000);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "tideplay: another copy is already running; this one ends\n");
    EXPECT_EQ(r.reason, hl::EndReason::Returned);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(hl::CreatedWindows().empty());
    // Without this the outer run below would be refused as well.
    hl::ReleaseInstanceLock("tideplay");

    // The same from inside a running saver.
    hl::ProgramResult inner;
    // Runs the whole program again from inside the outer run's loop. The result is captured by
    // reference, which holds because the outer Run returns before inner goes out of scope.
    hl::After(100, [&] { inner = Run("/s", 1000); });
    hl::After(200, [] { hl::KeyPress(VK_ESCAPE); });
    hl::ProgramResult outer = Run("/s", 1000);
    EXPECT_EQ(inner.exitCode, 1);
    EXPECT_EQ(outer.reason, hl::EndReason::Exited);
    // The one window belongs to the outer saver; the device was not restarted, so a window of
    // either refused start would be counted too.
    EXPECT_EQ(hl::CreatedWindows().size(), 1u);
}

TEST_F(SaverFrame, AClassThatCannotBeRegisteredEndsWithOneWithoutAWindow) {
    // Registering a class name twice in one module fails, so the program's own registration during
    // Run is the one that is refused.
    ASSERT_TRUE(RegisterSaverClass(GetModuleHandleA(nullptr)));  // the name is taken
    hl::ProgramResult r = Run("/s", 1000);
    EXPECT_EQ(r.reason, hl::EndReason::Returned);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(hl::CreatedWindows().empty());
}

// Follows the values through a whole life: file to memory at creation, a change in memory while
// running, memory to file at destruction. Background and Password were never set here, so their
// lines show that values missing from the file are written out as well.
TEST_F(SaverFrame, SettingsAreReadAtCreationAndWrittenAtDestruction) {
    WritePrivateProfileStringA(kSettingsSection, "StartTime", "1330", kSettingsFile);
    WritePrivateProfileStringA(kSettingsSection, "Clouds", "0", kSettingsFile);
    // By now the window exists, so the file's values must already be in Settings.
    hl::After(100, [] {
        EXPECT_EQ(Settings.startTime, 1330);
        EXPECT_EQ(Settings.clouds, 0);
        Settings.numDays = 3;  // the story moved on
    });
    hl::After(150, [] { hl::KeyPress('Q'); });
    EXPECT_EQ(Run("/s").reason, hl::EndReason::Exited);
    std::string ini = IniText();
    for (const char* line :
         {"StartTime=1330", "Clouds=0", "NumDays=3", "Background=1", "Password="})
        EXPECT_NE(ini.find(line), std::string::npos) << line << " in\n" << ini;
}

// Creates the window by hand and runs no message loop, so the posted start is never handled.
// Destruction must still save the settings and post the quit, or a loop waiting on this window
// would never end.
TEST_F(SaverFrame, DestroyingTheWindowBeforeStartUpWritesTheSettingsAnyway) {
    HINSTANCE self = GetModuleHandleA(nullptr);
    Frame.instance = self;
    ASSERT_TRUE(RegisterSaverClass(self));
    HWND hwnd = CreateSaverWindow(self);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(Frame.mainWindow, hwnd);
    EXPECT_EQ(Frame.windowWidth, 640);
    EXPECT_EQ(Frame.windowHeight, 480);
    // Creating the window only reads: the file must not appear before the destruction.
    EXPECT_TRUE(IniText().empty());
    DestroyWindow(hwnd);  // no WM_USER was ever handled
    EXPECT_FALSE(Frame.started);
    // No start time was stored, so 900 is the default.
    EXPECT_NE(IniText().find("StartTime=900"), std::string::npos);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    // The quit carries 0, which a message loop hands on as the exit code.
    EXPECT_EQ(msg.wParam, 0u);
}

// At file scope because the hook that sets it is a lambda without captures.
bool g_shutdownRan = false;

// The order matters: the window is destroyed, the loop ends, the shutdown hook runs, and then the
// pending error is shown with a beep. The run ends as Returned with exit code 0, so the exit code
// does not tell a failed start from a normal end.
TEST_F(SaverFrame, AFailedStartShowsTheErrorBoxAfterTheLoopAndEndsWithZero) {
    struct Case {
        uint16_t id;
        const char* text;
    };
    const Case cases[] = {
        {kStringMissingData,
         "Tidelark can not continue because it can not locate the necessary data files!"},
        {kStringNoMemory, "Tidelark can not continue because of insufficient memory. "},
    };
    for (const Case& c : cases) {
        hl::Start({.width = 640, .height = 480, .programName = "tideplay"});
        ResetFrameState();
        g_shutdownRan = false;
        // What a failed start-up leaves: the error is pending and the window goes.
        hl::After(100, [&c] {
            // Only the icon is stored with the error. The box that appears has MB_TASKMODAL added
            // to it.
            PendingError = PendingErrorRecord{c.id, static_cast<uint16_t>(MB_ICONEXCLAMATION)};
            ShutdownHook = [] { g_shutdownRan = true; };
            DestroyWindow(Frame.mainWindow);
        });
        hl::ProgramResult r = Run("/s");
        EXPECT_EQ(r.reason, hl::EndReason::Returned);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_TRUE(g_shutdownRan);
        // The hook is cleared once it has run, so it cannot run a second time.
        EXPECT_EQ(ShutdownHook, nullptr);
        ASSERT_EQ(hl::MessageBoxes().size(), 1u);
        const hl::MessageBoxShown& box = hl::MessageBoxes()[0];
        EXPECT_EQ(box.text, c.text);
        EXPECT_EQ(box.caption, "Tidelark");
        EXPECT_EQ(box.type, static_cast<UINT>(MB_ICONEXCLAMATION | MB_TASKMODAL));
        ASSERT_EQ(hl::Beeps().size(), 1u);
        EXPECT_EQ(hl::Beeps()[0].type, box.type);
        // Not later than the box, but the same millisecond is allowed.
        EXPECT_LE(hl::Beeps()[0].timeMs, box.timeMs);
    }
}

// Without a pending error this key would give Exited, as in the tests above. With one, the request
// closes the window and lets the loop finish, because the box is shown after the loop and an
// immediate exit would lose it.
TEST_F(SaverFrame, AnEndRequestWithAPendingErrorClosesButLeavesTheEndToTheLoop) {
    hl::After(100, [] {
        PendingError = PendingErrorRecord{kStringMissingData, MB_ICONEXCLAMATION};
    });
    hl::After(200, [] { hl::KeyPress(VK_SPACE); });
    hl::ProgramResult r = Run("/s");
    EXPECT_EQ(r.reason, hl::EndReason::Returned);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(hl::MessageBoxes().size(), 1u);
}

// Joins the archive code to the frame: a failed open in the middle of a run records the error and
// asks for the window to close, and the rest follows the path of a failed start.
TEST_F(SaverFrame, ADataFileLostWhileTheSaverRunsEndsItWithTheMissingDataMessage) {
    const fs::path data = dir_ / "data";
    fs::create_directories(data);
    std::string error;
    ASSERT_TRUE(archive_tools::WriteArchive(data.string(),
                                            {{"FIRST.BIN", {'1'}}, {"SECOND.BIN", {'2'}}}, &error))
        << error;
    const fs::path previous = fs::current_path();
    // The archive is looked up in the current folder, so the folder changes before the archive
    // state is reset and both are put back at the end.
    fs::current_path(data);
    ResetArchiveState();

    bool windowLeftToTheLoop = false;
    hl::After(100, [&] {
        // This open has to succeed first, so that the failure of the next one can only come from
        // the rename. If it fails, the ASSERT leaves just this lambda, and windowLeftToTheLoop
        // stays false and reports it.
        ResStream s = ResOpen("FIRST.BIN", "rb");
        ASSERT_NE(s, nullptr);
        ResClose(s);
        fs::rename(data / "RESOURCE.001", data / "AWAY.001");  // the medium went away
        EXPECT_EQ(ResOpen("SECOND.BIN", "rb"), nullptr);
        EXPECT_EQ(PendingError.stringId, kStringMissingData);
        // The read that noticed it is still running: the window goes through the queue.
        windowLeftToTheLoop = IsWindow(Frame.mainWindow);
    });
    hl::ProgramResult r = Run("/s");
    EXPECT_TRUE(windowLeftToTheLoop);
    EXPECT_EQ(r.reason, hl::EndReason::Returned);
    EXPECT_EQ(r.exitCode, 0);
    // The loss happens at 100 ms and the limit is 2000, so this shows that the loss ended the run.
    EXPECT_LT(r.endMs, 200u);
    ASSERT_EQ(hl::MessageBoxes().size(), 1u);
    EXPECT_EQ(hl::MessageBoxes()[0].text,
              "Tidelark can not continue because it can not locate the necessary data files!");
    EXPECT_EQ(hl::MessageBoxes()[0].type, static_cast<UINT>(MB_ICONEXCLAMATION | MB_TASKMODAL));
    EXPECT_NE(IniText().find("StartTime=900"), std::string::npos);

    // Without a saver window (the window is gone) a loss changes nothing in the frame.
    PendingError = PendingErrorRecord{};
    EXPECT_EQ(ResOpen("SECOND.BIN", "rb"), nullptr);
    EXPECT_EQ(PendingError.stringId, 0);

    ResetArchiveState();
    // The hook is process-wide and would otherwise stay installed for later tests.
    SetDataFileLostHook(nullptr);
    fs::current_path(previous);
}

TEST_F(SaverFrame, PaintAndEraseQueueTheirRectanglesMovedIntoTheScene) {
    // An 800 x 600 screen: the scene sits 80 pixels in from the left and 60 from the top.
    hl::Start({.width = 800, .height = 600, .programName = "tideplay"});
    ResetFrameState();
    ASSERT_TRUE(SurfacesOpen(0));
    HINSTANCE self = GetModuleHandleA(nullptr);
    ASSERT_TRUE(RegisterSaverClass(self));
    HWND hwnd = CreateSaverWindow(self);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(Frame.windowWidth, 800);
    EXPECT_EQ(Frame.windowHeight, 600);

    struct Queued {
        // In scene coordinates. A column is 8 pixels wide, so the 640-pixel scene has 80 of them;
        // y and height are in pixels.
        int column, y, columns, height;
    };
    auto expectQueued = [](const Queued& q, const char* what) {
        // Exactly one entry, so the first paint and its erase must not leave two. The list is
        // emptied at the end, because the next check counts from zero again.
        ASSERT_EQ(UpdateListLength(Surface::Composite, Surface::Front, 0), 1) << what;
        const UpdateRect* u = UpdateListHead(Surface::Composite, Surface::Front, 0);
        EXPECT_EQ(u->column, q.column) << what;
        EXPECT_EQ(u->y, q.y) << what;
        EXPECT_EQ(u->columns, q.columns) << what;
        EXPECT_EQ(u->height, q.height) << what;
        DiscardUpdates(Surface::Composite, Surface::Front, 0);
    };
    // The first paint of the whole client area (and its erase) is the whole scene.
    UpdateWindow(hwnd);
    expectQueued({0, 0, 80, 480}, "first paint");

    // Window (100, 100)-(180, 150) is scene (20, 40), 80 x 50: columns 2 to 12.
    RECT part{100, 100, 180, 150};
    // Scene x runs from 20 to 99, so the first column is 20 / 8 = 2 and the last 99 / 8 = 12,
    // which makes 11 columns. FALSE asks for no erase, which would queue the whole scene instead.
    InvalidateRect(hwnd, &part, FALSE);
    UpdateWindow(hwnd);
    expectQueued({2, 40, 11, 50}, "paint");
    EXPECT_EQ(Frame.drawWindow, hwnd);

    // The erase fills the given DC black and queues the whole client area.
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 800, 600);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    // Starts out white, so black pixels can only come from the erase.
    PatBlt(dc, 0, 0, 800, 600, WHITENESS);
    EXPECT_EQ(SendMessageA(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 1);
    for (POINT p : {POINT{0, 0}, POINT{799, 599}, POINT{400, 300}})
        EXPECT_EQ(GetPixel(dc, p.x, p.y) & 0xFFFFFF, 0u) << p.x << "," << p.y;
    expectQueued({0, 0, 80, 480}, "erase");
    // A bitmap cannot be deleted while it is selected into a context, so the old one goes back
    // first.
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);

    DestroyWindow(hwnd);
    SurfacesClose();
    UpdatePoolFree();
}

int g_frames = 0;

TEST_F(SaverFrame, EachTimerStepRunsTheFrameHookOnceAndStartUpRunsOnce) {
    g_frames = 0;
    hl::After(10, [] {
        // The start has been handled before the first timer message at 50 ms, so no frame runs
        // ahead of it.
        EXPECT_TRUE(Frame.started);
        FrameHook = [] { ++g_frames; };
    });
    hl::ProgramResult r = Run("/s", 1000);
    EXPECT_EQ(r.reason, hl::EndReason::TimeLimit);
    EXPECT_EQ(g_frames, 20);  // timer messages at 50, 100, ... 1000 ms; the hook went in at 10

    // Direct messages: a second WM_USER starts nothing, a screen-saver request is refused, and a
    // timer message while the pump runs starts no frame.
    hl::Start({.width = 640, .height = 480, .programName = "tideplay"});
    ResetFrameState();
    HINSTANCE self = GetModuleHandleA(nullptr);
    ASSERT_TRUE(RegisterSaverClass(self));
    HWND hwnd = CreateSaverWindow(self);
    g_frames = 0;
    FrameHook = [] { ++g_frames; };
    // SendMessage calls the window procedure directly, so the results can be checked without a
    // message loop.
    EXPECT_EQ(SendMessageA(hwnd, WM_USER, 0, 0), 0);
    EXPECT_TRUE(Frame.started);
    EXPECT_EQ(SendMessageA(hwnd, WM_SYSCOMMAND, SC_SCREENSAVE, 0), 1);
    // Stands for a pump in progress. A timer message dispatched by the pump would otherwise start
    // a frame inside the one that is still running.
    Frame.pumpActive = true;
    SendMessageA(hwnd, WM_TIMER, kFrameTimerId, 0);
    EXPECT_EQ(g_frames, 0);
    Frame.pumpActive = false;
    SendMessageA(hwnd, WM_TIMER, kFrameTimerId, 0);
    EXPECT_EQ(g_frames, 1);
    EXPECT_EQ(Frame.drawWindow, hwnd);
    DestroyWindow(hwnd);
}

TEST_F(SaverFrame, TheEndRequestIgnoresCallsWhileOneIsRunning) {
    SetPassword("\x7F");
    // No window is created here, so the settings have to be read by hand for the password to
    // count.
    ReadSettings();
    RefusePrompts();
    Frame.endGuard = true;
    EndSaverRequest();
    EXPECT_TRUE(hl::Beeps().empty());  // nothing was asked
    Frame.endGuard = false;
    // The prompt is modal and handles messages while it is open, so more input could ask again;
    // the guard keeps that to one prompt. It has to be released after a refusal too, or the saver
    // could never be ended.
    EndSaverRequest();
    EXPECT_EQ(hl::Beeps().size(), 1u);
    EXPECT_FALSE(Frame.endGuard);
}

std::vector<UINT> g_pumped;
// Records the input messages in the order they are dispatched. Key releases are listed although
// none is expected, so a stray one would break the comparison.
LRESULT CALLBACK PumpedProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN || message == WM_KEYUP || message == WM_CHAR ||
        message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN)
        g_pumped.push_back(message);
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

TEST_F(SaverFrame, TheInputPumpTakesKeysBeforeMouseMessagesOneAtATime) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = PumpedProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "Pumped";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND hwnd = CreateWindowExA(0, "Pumped", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr,
                                nullptr, wc.hInstance, nullptr);
    ASSERT_NE(hwnd, nullptr);
    hl::MouseMove(10, 10);
    hl::MouseDown(hl::Button::Left);
    // Queued last but expected first, which separates the pump's own order from the order of
    // arrival.
    hl::KeyDown('A');
    g_pumped.clear();
    // Four messages are expected from five calls, so the last call finds nothing and must return
    // without waiting.
    for (int i = 0; i < 5; ++i) FrameInputPump();
    // The key first, then the character its translation posted (in the key range), then the mouse.
    EXPECT_EQ(g_pumped, (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_MOUSEMOVE, WM_LBUTTONDOWN}));
    EXPECT_FALSE(Frame.pumpActive);

    // A pending quit is left for the message loop.
    PostQuitMessage(4);
    // PeekMessage hands out WM_QUIT whatever message range it is given, so a pump can meet it
    // while looking for input. The quit must still be there afterwards with its exit code 4, or
    // the message loop would not end.
    FrameInputPump();
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 4u);
    DestroyWindow(hwnd);
}

// The offset is (640 - width) / 2 across and (480 - height) / 2 down, added to both corners. For
// 800 x 600 that is -80 and -60; for 320 x 200 it is +160 and +140. Nothing is clipped here, so
// negative results are kept.
TEST_F(SaverFrame, WindowRectanglesAreMovedIntoTheCentredScene) {
    struct Case {
        int16_t w, h;
        RECT in, out;
    };
    const Case cases[] = {
        {640, 480, {0, 0, 640, 480}, {0, 0, 640, 480}},
        {800, 600, {0, 0, 800, 600}, {-80, -60, 720, 540}},
        {641, 481, {10, 10, 20, 20}, {10, 10, 20, 20}},  // (640 - 641) / 2 rounds toward zero
        {320, 200, {0, 0, 10, 10}, {160, 140, 170, 150}},
    };
    for (const Case& c : cases) {
        // The conversion reads the window size from Frame, so no window is needed.
        Frame.windowWidth = c.w;
        Frame.windowHeight = c.h;
        RECT r = WindowToScene(c.in);
        EXPECT_EQ(r.left, c.out.left) << c.w;
        EXPECT_EQ(r.top, c.out.top) << c.w;
        EXPECT_EQ(r.right, c.out.right) << c.w;
        EXPECT_EQ(r.bottom, c.out.bottom) << c.w;
    }
}

}  // namespace
