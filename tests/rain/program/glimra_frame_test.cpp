// glimra run whole on the headless device: the command line and its modes, the one-copy rule,
// the start-up's debugger lines, the saver window, what ends it and what does not, the cursor
// nudge, the password services of either system family, and the frame timer.
#include <gtest/gtest.h>
#include <winapi.h>

#include <cstdint>
#include <string>
#include <vector>

#include "glimra_test_support.h"
#include "rain/messages.h"
#include "rain/rain_columns.h"
#include "rain/rain_draw.h"
#include "rain/rain_random.h"
#include "rain/settings_store.h"

namespace {

using namespace glimra_test;

// The table fixes the parser's rules. One leading '/' or '-' may be left out, and only one is
// skipped, so "//s" yields the mode '/'. The letter comes back in lower case. The number may
// follow directly ("Q9"), after white space, or after one ':' with optional white space, so "/c:
// 12" gives 12. A second ':' or another letter in front of the digits gives 0.
TEST(GlimraCommandLine, ReadsTheModeLetterAndTheWindowNumber) {
    struct Case {
        const char* text;
        char mode;
        unsigned long window;
    };
    const Case cases[] = {
        {"/s", 's', 0},
        {"-S", 's', 0},
        {"s", 's', 0},
        {"/S:5", 's', 5},
        {"/p 1234", 'p', 1234},
        {"/c:1234", 'c', 1234},
        {"/C 1234", 'c', 1234},
        {"x", 'x', 0},
        {"", 0, 0},
        {"/a 1234", 'a', 1234},
        {"/c\t \t77x", 'c', 77},
        {"/c: 12", 'c', 12},
        {"/c::12", 'c', 0},
        {"/", 0, 0},
        {"-", 0, 0},
        {"/cx12", 'c', 0},
        {"Q9", 'q', 9},
        {"//s", '/', 0},
    };
    for (const Case& c : cases) {
        const CommandLine parsed = ParseCommandLine(c.text);
        EXPECT_EQ(parsed.mode, c.mode) << '"' << c.text << '"';
        EXPECT_EQ(parsed.window, c.window) << '"' << c.text << '"';
    }
}

class GlimraFrame : public GlimraTest {};

// Each case starts from a fresh device and judges the mode by what was created during the run. The
// input queued for 200 ms looks at what is open and sends the key that closes it, so the same
// script serves all the outcomes.
TEST_F(GlimraFrame, EachCommandLineRunsItsMode) {
    // A window of the test stands in for the window the control panel names.
    WNDCLASSA ownerClass{};
    ownerClass.lpfnWndProc = DefWindowProcA;
    ownerClass.lpszClassName = "ControlPanel";
    RegisterClassA(&ownerClass);
    struct Case {
        const char* commandLine;
        enum { Saver, Nothing, Dialog } runs;
        // Set for the lines that open the dialog without naming a window: there the foreground
        // window has to become the owner. The owner is not compared for "/c:1234", because 1234 is
        // not the handle of the panel made here.
        bool ownerIsForeground;
    };
    const Case cases[] = {
        {"/s", Case::Saver, false},        {"-S", Case::Saver, false},
        {"s", Case::Saver, false},         {"/S:5", Case::Saver, false},
        {"/p 1234", Case::Nothing, false}, {"/c:1234", Case::Dialog, false},
        {"/C 1234", Case::Dialog, false},  {"x", Case::Dialog, true},
        {"", Case::Dialog, true},
    };
    for (const Case& c : cases) {
        hl::Start({.width = 1024, .height = 768, .programName = "glimra"});
        ResetGlimraState();
        // The panel can only be created from a registered class, so the registration is repeated
        // after each restart of the device.
        RegisterClassA(&ownerClass);
        HWND panel = CreateWindowExA(0, "ControlPanel", "Display", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                     10, 10, 300, 200, nullptr, nullptr, nullptr, nullptr);
        // The panel has to be in front before the program starts, since the cases "x" and ""
        // expect the dialog to pick it up as the foreground window.
        SetForegroundWindow(panel);
        // The start value is neither null nor the panel, so a failure message tells a dialog that
        // was not seen (1) from a dialog without an owner (null).
        HWND owner = reinterpret_cast<HWND>(1);
        // The input is queued before Run because Run returns only when the program has ended or
        // its time is up. The callback then fires inside the run, while the dialog or the saver
        // still exists.
        hl::After(200, [&owner] {
            if (HWND dialog = OpenDialog()) {
                owner = GetWindow(dialog, GW_OWNER);
                hl::KeyPress(VK_ESCAPE);
            } else if (SaverWindow()) {
                hl::KeyPress(VK_SPACE);
            }
        });
        const hl::ProgramResult result = Run(c.commandLine, 2000);
        EXPECT_EQ(result.reason, hl::EndReason::Returned) << c.commandLine;
        EXPECT_EQ(result.exitCode, 0) << c.commandLine;
        EXPECT_EQ(SaverWindowCreated(), c.runs == Case::Saver) << c.commandLine;
        EXPECT_EQ(DialogsCreated(), c.runs == Case::Dialog ? 1 : 0) << c.commandLine;
        if (c.runs == Case::Nothing) {
            // Ending before the 200 ms input shows that the program returned by itself and not
            // because of a key.
            EXPECT_LT(result.endMs, 200u) << c.commandLine;
        }
        if (c.ownerIsForeground) {
            EXPECT_EQ(owner, panel) << c.commandLine;
        }
        // Whatever the mode, the start-up made the settings key.
        EXPECT_TRUE(KeyExists()) << c.commandLine;
        // Without this the next case would find the key left by this one, and its KeyExists check
        // would prove nothing.
        platform::ForgetRegistry();
    }
}

// The panel's handle goes into the command line as decimal text, once after ':' and once after a
// space, and has to come back as the dialog's owner. This covers the path from parsing to creating
// the dialog with a real window.
TEST_F(GlimraFrame, TheConfigurationDialogIsOwnedByTheWindowNamed) {
    WNDCLASSA ownerClass{};
    ownerClass.lpfnWndProc = DefWindowProcA;
    ownerClass.lpszClassName = "ControlPanel";
    RegisterClassA(&ownerClass);
    for (const char* form : {"/c:", "/C "}) {
        // The end of each run drops every window, as the end of a process would.
        HWND panel = CreateWindowExA(0, "ControlPanel", "Display", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                     10, 10, 300, 200, nullptr, nullptr, nullptr, nullptr);
        const uintptr_t number = reinterpret_cast<uintptr_t>(panel);
        // A handle of 2^32 or more would not fit a 32-bit window number. Stopping here gives a
        // clearer failure than a wrong owner further down.
        ASSERT_LT(number, uintptr_t{1} << 32);
        const std::string commandLine = form + std::to_string(number);
        HWND owner = nullptr;
        hl::After(100, [&owner] {
            // The owner is read before Escape is sent, because the dialog no longer exists once
            // Run has returned.
            owner = GetWindow(OpenDialog(), GW_OWNER);
            hl::KeyPress(VK_ESCAPE);
        });
        EXPECT_EQ(Run(commandLine.c_str()).exitCode, 0);
        EXPECT_EQ(owner, panel) << commandLine;
    }
}

// The lines reach standard error when TIDE_DEBUG is set. The raw command line comes first and the
// parsed values after the asterisks, so "-P:7" appears as typed and is then followed by the
// lower-case "p 7".
TEST_F(GlimraFrame, StartUpWritesItsThreeDebuggerLinesAfterReadingTheSettings) {
    setenv("TIDE_DEBUG", "1", 1);
    struct Case {
        const char* commandLine;
        std::string expected;
    };
    const Case cases[] = {
        {"/p 1234", "Glimra Screen Saver 1.2\n/p 1234**** p 1234\n"},
        {"-P:7", "Glimra Screen Saver 1.2\n-P:7**** p 7\n"},
        // An empty line has the mode letter 0, which ends the third text at once.
        {"", "Glimra Screen Saver 1.2\n**** "},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        // Only the empty line needs this key, as it opens the dialog; the two preview lines return
        // on their own.
        hl::After(100, [] { hl::KeyPress(VK_ESCAPE); });
        Run(c.commandLine);
        // Fetching the text also ends the capture, so each CaptureStderr needs exactly one fetch
        // before the next case begins.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.expected) << c.commandLine;
    }
    // The variable belongs to the whole test process, and later tests would write these lines too
    // if it stayed set.
    unsetenv("TIDE_DEBUG");
    // The screen decides the grid: 1024 / 14 columns and 768 / 14 + 1 rows.
    EXPECT_EQ(Rain.totalColumns, 73);
    // 54 whole rows of 14 pixels cover 756 of the 768, and the extra row covers the remaining 12.
    // The values are those left behind by the last run of the loop.
    EXPECT_EQ(Rain.totalRows, 55);
    EXPECT_EQ(Glimra.screenRect.right, 1024);
    EXPECT_EQ(Glimra.screenRect.bottom, 768);
}

// The window made here plays the running copy: both its class and its title are kViewerName. Each
// command line, whatever its mode, then has to return with code 0 and leave no trace.
TEST_F(GlimraFrame, ASecondCopyEndsAtOnceWhileTheSaverWindowExists) {
    WNDCLASSA viewer{};
    viewer.lpfnWndProc = DefWindowProcA;
    viewer.lpszClassName = kViewerName;
    for (const char* commandLine : {"/s", "/c", "/p 5", "/a 5", ""}) {
        // The running copy's window (each run's end drops every window and class).
        RegisterClassA(&viewer);
        // If this window could not be made, the run would behave as a first copy and the checks
        // below would fail for the wrong reason.
        ASSERT_NE(CreateWindowExA(0, kViewerName, kViewerName, WS_POPUP | WS_VISIBLE, 0, 0, 100,
                                  100, nullptr, nullptr, nullptr, nullptr),
                  nullptr);
        const hl::ProgramResult result = Run(commandLine);
        EXPECT_EQ(result.reason, hl::EndReason::Returned) << commandLine;
        EXPECT_EQ(result.exitCode, 0) << commandLine;
        // No input is queued, and zero elapsed virtual time shows that the program did not wait
        // for anything before it gave up.
        EXPECT_EQ(result.endMs, 0u) << commandLine;
        EXPECT_EQ(DialogsCreated(), 0) << commandLine;
        // It ended before reading the settings: the key was never made.
        EXPECT_FALSE(KeyExists()) << commandLine;
    }
    // A window of that class under another name is not the saver.
    RegisterClassA(&viewer);
    // Only the title differs from the running copy's window. The dialog that opens below shows
    // that the class name alone does not stop a start.
    CreateWindowExA(0, kViewerName, "Another", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                    nullptr);
    hl::After(100, [] { hl::KeyPress(VK_ESCAPE); });
    Run("/c");
    EXPECT_EQ(DialogsCreated(), 1);
}

TEST_F(GlimraFrame, TheSaverWindowCoversTheScreenOnTopWithItsClass) {
    HWND window = nullptr;
    WNDCLASSA windowClass{};
    bool running = false, cursorShown = true;
    HDC canvas = nullptr;
    // The window, its class and the canvas are gone after the run, so they are sampled at 300 ms
    // while the saver is up. The capture comes before the key for the same reason.
    hl::After(300, [&] {
        window = SaverWindow();
        GetClassInfoA(GetModuleHandleA(nullptr), kViewerName, &windowClass);
        running = hl::ScreenSaverRunning();
        cursorShown = hl::CursorVisible();
        canvas = Messages.canvas;
        CaptureFor("saver-1024x768");
        hl::KeyPress(VK_SPACE);
    });
    const hl::ProgramResult result = Run("/s");
    EXPECT_EQ(result.reason, hl::EndReason::Returned);
    EXPECT_EQ(result.exitCode, 0);
    ASSERT_NE(window, nullptr);
    // The list of created windows still holds the saver after its destruction, so its style and
    // position can be checked here. If no entry matches, an empty record is returned and the title
    // check fails.
    const hl::WindowInfo info = [] {
        for (const hl::WindowInfo& w : hl::CreatedWindows())
            if (w.className == kViewerName) return w;
        return hl::WindowInfo{};
    }();
    EXPECT_EQ(info.title, kViewerName);
    EXPECT_EQ(info.style & (WS_POPUP | WS_VISIBLE), static_cast<DWORD>(WS_POPUP | WS_VISIBLE));
    EXPECT_TRUE(info.exStyle & WS_EX_TOPMOST);
    EXPECT_EQ(info.rect.left, 0);
    EXPECT_EQ(info.rect.top, 0);
    EXPECT_EQ(info.rect.right, 1024);
    EXPECT_EQ(info.rect.bottom, 768);
    EXPECT_EQ(windowClass.style, 0u);
    EXPECT_EQ(windowClass.hbrBackground, GetStockObject(BLACK_BRUSH));
    EXPECT_NE(windowClass.hCursor, nullptr);
    // The system was told that a saver runs, and told again when it stopped.
    EXPECT_TRUE(running);
    EXPECT_FALSE(hl::ScreenSaverRunning());
    // Two calls are one to switch the state on and one to switch it off. A third would mean that a
    // notice was repeated, even if the final state were right.
    EXPECT_EQ(hl::ScreenSaverRunningCalls(), 2);
    EXPECT_FALSE(cursorShown);
    // The message canvas lives for the run only.
    EXPECT_NE(canvas, nullptr);
    EXPECT_EQ(Messages.canvas, nullptr);
    // The window's destruction freed the glyph surface, the sheet and the palette.
    EXPECT_EQ(RainDraw.glyphSurface, nullptr);
    EXPECT_EQ(RainDraw.palette, nullptr);
    // A full screen steps one column and one row less than it has.
    EXPECT_EQ(Rain.visibleColumns, 72);
    // These are the totals for this screen less one: 73 - 1 columns and 55 - 1 rows.
    EXPECT_EQ(Rain.visibleRows, 54);
}

// Shift, Alt and the mouse buttons are pressed without a release, so the press alone has to end
// the saver. Alt and F10 arrive as system key messages, which take a different route from ordinary
// keys.
TEST_F(GlimraFrame, AnyKeyAndAnyButtonEndTheSaver) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*input)();
    };
    const Case cases[] = {
        {"space", [] { hl::KeyPress(VK_SPACE); }},
        {"a letter", [] { hl::KeyPress('Q'); }},
        {"shift", [] { hl::KeyDown(VK_SHIFT); }},
        {"alt, a system key", [] { hl::KeyDown(VK_MENU); }},
        {"F10, a system key", [] { hl::KeyPress(VK_F10); }},
        {"left button", [] { hl::MouseDown(hl::Button::Left); }},
        {"right button", [] { hl::MouseDown(hl::Button::Right); }},
        {"middle button", [] { hl::MouseDown(hl::Button::Middle); }},
    };
    for (const Case& c : cases) {
        hl::Start({.width = 1024, .height = 768, .programName = "glimra"});
        ResetGlimraState();
        hl::After(500, c.input);
        const hl::ProgramResult result = Run("/s", 5000);
        EXPECT_EQ(result.reason, hl::EndReason::Returned) << c.name;
        EXPECT_GE(result.endMs, 500u) << c.name;
        // Together the two bounds say that the saver did not stop before the input at 500 ms and
        // reacted to it within 200 ms. An ignored input would run on to the 5000 ms limit.
        EXPECT_LT(result.endMs, 700u) << c.name;
        EXPECT_EQ(SaverWindow(), nullptr) << c.name;
    }
}

// The distance is the sum of the horizontal and vertical offsets from the first recorded point,
// not from the previous one. (502, 401) is 2 + 1 = 3 away from (500, 400) and is ignored, while
// (498, 398) is 2 + 2 = 4 away and ends the saver. Steps of one pixel therefore end it when they
// reach 504, but wandering between 497 and 503 does not.
TEST_F(GlimraFrame, OnlyAMovementOfFourPixelsFromTheFirstPointEndsTheSaver) {
    struct Step {
        int x, y;
    };
    struct Case {
        const char* name;
        std::vector<Step> moves;  // the first one records the start point
        bool ends;
    };
    const Case cases[] = {
        {"3 pixels: 2 right, 1 down", {{500, 400}, {502, 401}}, false},
        {"3 pixels up", {{500, 400}, {500, 397}}, false},
        {"4 pixels: 2 left, 2 up", {{500, 400}, {498, 398}}, true},
        {"4 pixels right", {{500, 400}, {504, 400}}, true},
        {"small moves adding up",
         {{500, 400}, {501, 400}, {502, 400}, {503, 400}, {504, 400}},
         true},
        {"back and forth within 3",
         {{500, 400}, {503, 400}, {500, 400}, {497, 400}, {500, 403}},
         false},
    };
    for (const Case& c : cases) {
        hl::Start({.width = 1024, .height = 768, .programName = "glimra"});
        ResetGlimraState();
        uint64_t at = 300;
        for (const Step& step : c.moves) {
            // The step is copied into the closure, which runs later, inside Run.
            hl::After(at, [step] { hl::MouseMove(step.x, step.y); });
            at += 50;
        }
        const hl::ProgramResult result = Run("/s", 2000);
        // A saver that ignored the movements has nothing else to end it, so reaching the time
        // limit is the sign that it stayed.
        EXPECT_EQ(result.reason, c.ends ? hl::EndReason::Returned : hl::EndReason::TimeLimit)
            << c.name;
        if (c.ends) {
            // After the loop `at` is already 50 ms past the last move, so the bound allows 100 ms.
            // With five moves the last comes at 500, `at` is 550 and the run must end before 600.
            EXPECT_LT(result.endMs, at + 50) << c.name;
        }
    }
}

TEST_F(GlimraFrame, LosingTheActivationTestsTheCursorAsAMovementDoes) {
    // The first deactivation records the start point; a later one with the cursor unmoved does
    // nothing; moves are then measured from that point.
    POINT start{};
    hl::After(300, [&start] {
        // The position is taken just before the deactivation, so `start` holds the same point that
        // the program records as its origin.
        GetCursorPos(&start);
        hl::DeactivateApp();
    });
    // The program has to be active again for the deactivation at 400 ms to be a new loss of
    // activation.
    hl::After(350, [] { hl::ActivateApp(SaverWindow()); });
    hl::After(400, [] { hl::DeactivateApp(); });
    // This is 2 + 1 = 3 pixels from the start point and must leave the saver running, which the
    // check at 500 ms confirms. The move at 550 ms makes it 3 + 1 = 4 and ends it.
    hl::After(450, [&start] { hl::MouseMove(start.x + 2, start.y + 1); });
    hl::After(500, [] { ASSERT_NE(SaverWindow(), nullptr); });
    hl::After(550, [&start] { hl::MouseMove(start.x + 3, start.y + 1); });
    const hl::ProgramResult result = Run("/s", 2000);
    EXPECT_EQ(result.reason, hl::EndReason::Returned);
    EXPECT_GE(result.endMs, 550u);
    EXPECT_LT(result.endMs, 600u);
}

// The click moves the cursor by one pixel each way, from (500, 400) to (501, 399). In the bottom
// right corner it goes left instead, from (1023, 767) to (1022, 766). The position is read after
// the run, since the cursor stays where the nudge put it.
TEST_F(GlimraFrame, AClickNudgesTheCursorUpAndRightOrUpAndLeftInTheCorner) {
    struct Case {
        POINT at;
        POINT after;
    };
    const Case cases[] = {
        {{500, 400}, {501, 399}},
        {{1023, 767}, {1022, 766}},  // blocked both ways
        {{1023, 400}, {1024, 399}},  // blocked to the right only: x + 1 is clamped below
        {{0, 0}, {1, 0}},
    };
    for (const Case& c : cases) {
        hl::Start({.width = 1024, .height = 768, .programName = "glimra"});
        ResetGlimraState();
        // The point is recorded first, so that the click's own nudge is what is measured.
        hl::After(300, [&c] { hl::MouseMove(c.at.x, c.at.y); });
        hl::After(350, [] { hl::MouseDown(hl::Button::Left); });
        Run("/s");
        POINT now{};
        GetCursorPos(&now);
        // The table may hold a target just outside the screen, which the edges then limit: (1024,
        // 399) becomes (1023, 399).
        const POINT expected{std::min<LONG>(c.after.x, 1023), std::max<LONG>(c.after.y, 0)};
        EXPECT_EQ(now.x, expected.x) << c.at.x << "," << c.at.y;
        EXPECT_EQ(now.y, expected.y) << c.at.x << "," << c.at.y;
    }
}

// A stand-in for the system's screen-saver password check: refuses the first `refusals` calls.
struct PasswordCheck {
    // The program reaches Verify through a bare function address that carries no object, so the
    // state has to be static. It outlives a test, and each test that uses it sets it anew.
    static inline int calls = 0;
    static inline int refusals = 0;
    static inline HWND asked = nullptr;
    static BOOL WINAPI Verify(HWND window) {
        asked = window;
        // The count goes up before the comparison. With one refusal the first call tests 1 > 1 and
        // refuses, and the second tests 2 > 1 and accepts.
        return ++calls > refusals;
    }
};

// Turns a typed function into the untyped address that a library's entry table holds. The caller
// has to cast it back to the function's real signature before calling it.
template <typename Proc>
FARPROC AsEntry(Proc proc) {
    // The step through void (*)(void) avoids the warning some compilers give for a direct cast
    // between unlike function types.
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)(void)>(proc));
}

TEST_F(GlimraFrame, OnTheNtFamilyNoPasswordIsAsked) {
    PasswordCheck::calls = 0;
    // The check would refuse if it were asked, so a wrong call shows both in the count and in a
    // saver that does not close.
    PasswordCheck::refusals = 100;
    platform::RegisterLibrary("PASSWORD.CPL",
                              {{"VerifyScreenSavePwd", AsEntry(&PasswordCheck::Verify)}});
    hl::After(300, [] { hl::KeyPress(VK_SPACE); });
    const hl::ProgramResult result = Run("/s");
    EXPECT_EQ(result.reason, hl::EndReason::Returned);
    EXPECT_EQ(PasswordCheck::calls, 0);
    // The function is also called directly, without a window, and has to consent.
    EXPECT_TRUE(VerifyPasswordOnClose(nullptr));
}

// The space at 300 ms leads to the first call, which refuses, and the saver stays. The right
// button at 400 ms leads to the second call, which accepts, and the program ends. A refusal must
// not stop later input from asking again.
TEST_F(GlimraFrame, OnWindows95ARefusedPasswordKeepsTheSaverAndTheNextInputAsksAgain) {
    platform::SetReportedVersion(kWindows95Version);
    PasswordCheck::calls = 0;
    PasswordCheck::refusals = 1;
    PasswordCheck::asked = nullptr;
    platform::RegisterLibrary("PASSWORD.CPL",
                              {{"VerifyScreenSavePwd", AsEntry(&PasswordCheck::Verify)}});
    HWND saver = nullptr;
    hl::After(300, [&saver] {
        saver = SaverWindow();
        hl::KeyPress(VK_SPACE);
    });
    hl::After(400, [] {
        EXPECT_NE(SaverWindow(), nullptr);
        EXPECT_EQ(PasswordCheck::calls, 1);
        // The library is already released while the saver goes on, so repeated refusals do not
        // pile up loads.
        EXPECT_EQ(platform::LibraryLoadCount("PASSWORD.CPL"), 0);
        hl::MouseDown(hl::Button::Right);
    });
    const hl::ProgramResult result = Run("/s");
    EXPECT_EQ(result.reason, hl::EndReason::Returned);
    EXPECT_GE(result.endMs, 400u);
    EXPECT_EQ(PasswordCheck::calls, 2);
    // The check receives the saver's own window.
    EXPECT_EQ(PasswordCheck::asked, saver);
    EXPECT_EQ(platform::LibraryLoadCount("PASSWORD.CPL"), 0);
}

// On this family a check that cannot be found counts as a refusal. A key, a click and a long
// movement are tried in turn, and the run must still reach its time limit.
TEST_F(GlimraFrame, OnWindows95WithoutThePasswordCheckNothingEndsTheSaver) {
    platform::SetReportedVersion(kWindows95Version);
    // Once without the library, once with a library that lacks the entry.
    for (bool library : {false, true}) {
        hl::Start({.width = 1024, .height = 768, .programName = "glimra"});
        ResetGlimraState();
        if (library) platform::RegisterLibrary("PASSWORD.CPL", {{"Other", nullptr}});
        hl::After(300, [] { hl::KeyPress(VK_SPACE); });
        hl::After(400, [] { hl::Click(hl::Button::Left); });
        hl::After(500, [] { hl::MouseMove(900, 700); });
        const hl::ProgramResult result = Run("/s", 1500);
        EXPECT_EQ(result.reason, hl::EndReason::TimeLimit) << library;
        // A failed search for the entry must also leave the library released.
        EXPECT_EQ(platform::LibraryLoadCount("PASSWORD.CPL"), 0) << library;
    }
}

struct PasswordChange {
    static inline int calls = 0;
    static inline std::string provider;
    static inline HWND owner = nullptr;
    // The start values are not zero, so the zeros expected later can only come from the call
    // itself.
    static inline UINT reserved1 = 99, reserved2 = 99;
    static DWORD WINAPI Change(LPCSTR name, HWND window, UINT first, UINT second) {
        ++calls;
        // A std::string must not be built from a null pointer, so a missing name is recorded as a
        // visible text.
        provider = name ? name : "(null)";
        owner = window;
        reserved1 = first;
        reserved2 = second;
        return 5;  // not looked at
    }
};

// Three stages follow: no library, a library with the expected entry, and a library with only the
// wide-character entry. No input is queued, as this mode has to return by itself each time.
TEST_F(GlimraFrame, ChangePasswordCallsTheSystemServiceWithTheOwnerWindow) {
    // The platform has no such service: nothing is shown and the exit code is 0.
    EXPECT_EQ(Run("/a 1234").exitCode, 0);
    EXPECT_EQ(hl::CreatedWindows().size(), 0u);

    platform::RegisterLibrary("MPR.DLL",
                              {{"PwdChangePasswordA", AsEntry(&PasswordChange::Change)}});
    const hl::ProgramResult result = Run("/a 1234");
    EXPECT_EQ(result.reason, hl::EndReason::Returned);
    // The service returned 5, yet the exit code is 1: it tells that the service was found and
    // called, not what it answered.
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(PasswordChange::calls, 1);
    EXPECT_EQ(PasswordChange::provider, "SCRSAVE");
    // The number from the command line is handed over as it is; no window with that handle was
    // created in this test.
    EXPECT_EQ(PasswordChange::owner, reinterpret_cast<HWND>(1234));
    EXPECT_EQ(PasswordChange::reserved1, 0u);
    EXPECT_EQ(PasswordChange::reserved2, 0u);
    EXPECT_EQ(platform::LibraryLoadCount("MPR.DLL"), 0);

    platform::RegisterLibrary("MPR.DLL",
                              {{"PwdChangePasswordW", AsEntry(&PasswordChange::Change)}});
    EXPECT_EQ(Run("/a 1234").exitCode, 0);
    // The count is still 1 from the previous stage, so the wide-character entry was not taken as a
    // substitute.
    EXPECT_EQ(PasswordChange::calls, 1);
    EXPECT_EQ(platform::LibraryLoadCount("MPR.DLL"), 0);
}

// The period is the stored speed times 10 ms, so 7 gives 70 ms. With nothing stored the speed is
// 5, giving 50 ms. A stored 11 also gives 50 ms: a value out of range falls back to the default
// and is not cut to 10.
TEST_F(GlimraFrame, OneFramePerTimerTickOfDecodeSpeedTimesTenMilliseconds) {
    struct Case {
        DWORD stored;  // 0: nothing stored
        int period;
    };
    const Case cases[] = {{0, 50}, {1, 10}, {10, 100}, {11, 50}, {7, 70}};
    for (const Case& c : cases) {
        hl::Start({.width = 1024, .height = 768, .programName = "glimra"});
        ResetGlimraState();
        // The speed of the previous case must not remain, or the case with nothing stored would
        // not test the default.
        platform::ForgetRegistry();
        if (c.stored) StoreNumber("GlimraSpeed", c.stored);
        int ticks = 0;
        bool otherTimer = false;
        hl::SetMessageObserver([&](HWND, UINT message, WPARAM wParam, LPARAM) {
            if (message != WM_TIMER) return;
            ++ticks;
            otherTimer |= wParam != kFrameTimer;
        });
        hl::After(2000, [] { hl::KeyPress(VK_SPACE); });
        Run("/s", 5000);
        // The observer refers to this iteration's local variables, so it has to be removed before
        // they go out of scope.
        hl::SetMessageObserver(nullptr);
        // For 70 ms the division gives 28, with 40 ms left over. The tolerance of 2 takes up this
        // rounding and a tick at either end of the run.
        EXPECT_NEAR(ticks, 2000 / c.period, 2) << c.stored;
        EXPECT_FALSE(otherTimer) << c.stored;
    }
}

// The test samples the screen at 15 s, which is 100 frames after the first message is due, and
// compares the message masks with the pixels drawn in their cells.
TEST_F(GlimraFrame, AStoredMessageIsSpelledInHighlightGlyphsWithinTheFirstMinute) {
    StoreMessages({"HELLO"});
    StoreNumber("MessageSpeed", 150);  // the default: the first message after 200 frames
    SeedRainRandom(0x1234);
    SeedSparkRandom(0x4321);
    int revealedCells = 0, paleCells = 0;
    // 200 frames of 50 ms, then well into the reveal.
    hl::After(10000 + 5000, [&] {
        for (int i = 0; i < Rain.visibleColumns; ++i)
            for (int j = 0; j < Rain.visibleRows; ++j) {
                // The masks are stored column by column with a fixed stride of kMaskSize, not the
                // visible row count. A cell counts only when it belongs to the message's shape and
                // has also been revealed.
                if (!MessageMask.shape[i * kMaskSize + j] || !MessageMask.reveal[i * kMaskSize + j])
                    continue;
                ++revealedCells;
                // One bright pixel is enough to make the whole cell pale, as a glyph fills only
                // part of its cell. The test looks at the component above bit 16, with 150 as the
                // threshold.
                bool pale = false;
                for (int y = 0; y < cellHeight; ++y)
                    for (int x = 0; x < cellWidth; ++x)
                        pale |=
                            (hl::ScreenPixel(i * cellWidth + x, j * cellHeight + y) >> 16) > 150;
                paleCells += pale;
            }
        CaptureFor("saver-message");
        hl::KeyPress(VK_SPACE);
    });
    Run("/s", 60000);
    // Without this lower bound the next check would also pass with no revealed cells at all, as 0
    // equals 0.
    EXPECT_GT(revealedCells, 20);
    EXPECT_EQ(paleCells, revealedCells);
}

}  // namespace
