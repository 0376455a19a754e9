// The headless device: virtual time, scripted input as the windows receive it, the screen,
// sounds, message boxes, and whole programs run in-process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>
#include <winapi.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "support/temp_folder.h"

namespace hl = platform::headless;
namespace fs = std::filesystem;

namespace {

// Drives a simulated Windows desktop through ordinary Win32 calls. A test scripts input or moves
// the virtual clock through hl, lets messages run, then compares what the window procedure, screen
// and recorded lists show. Messages reach Proc from hl::Pump or a test's own loop and are appended
// to g_seen, from which Only picks the kinds of interest. The fixture starts the device before
// each test and stops it afterwards. g_seen and g_timers are globals because a window procedure
// has no access to the test object, so set-up resets them, and tests clear g_seen again to count
// from a known point.
struct Seen {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
std::vector<Seen> g_seen;
int g_timers = 0;

// Records before acting, so the log keeps arrival order even when DefWindowProcA sends further
// messages from inside this call: those land after the one that caused them. Destroying a window
// of this class also posts a quit request.
LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    g_seen.push_back(Seen{hwnd, message, wParam, lParam});
    if (message == WM_TIMER) ++g_timers;
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Keeps the order of g_seen, so expected lists are written in arrival order, not in the order of
// the arguments.
std::vector<Seen> Only(std::initializer_list<UINT> messages) {
    std::vector<Seen> out;
    for (const Seen& s : g_seen)
        for (UINT m : messages)
            if (s.message == m) out.push_back(s);
    return out;
}

class Headless : public ::testing::Test {
  protected:
    void SetUp() override {
        // The device must be running before the class is registered. The size matters to the tests
        // below: the last pixel is (319, 199).
        hl::Start({.width = 320, .height = 200});
        g_seen.clear();
        g_timers = 0;
        WNDCLASSA wc{};
        // Without this style a window gets a second quick press as another WM_LBUTTONDOWN, and the
        // double-click test would fail.
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        // A stock brush is not owned by the caller, so nothing has to delete it.
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        wc.lpszClassName = "HeadlessTest";
        ASSERT_NE(RegisterClassA(&wc), 0);
    }
    void TearDown() override { hl::Stop(); }

    // Creates a visible window over the whole screen, runs the messages its creation causes and
    // then forgets them, so a test sees just what it causes itself.
    HWND FullScreen() {
        HWND h = CreateWindowExA(WS_EX_TOPMOST, "HeadlessTest", "saver", WS_POPUP | WS_VISIBLE, 0,
                                 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                                 nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        hl::Pump();
        g_seen.clear();
        return h;
    }

    std::string TempFile(const char* name) const { return (folder_ / name).string(); }

    test_support::TempFolder folder_{"headless"};
};

TEST_F(Headless, AnHourOfA50msTimerRunsInVirtualTime) {
    HWND h = FullScreen();
    SetTimer(h, 1, 50, nullptr);
    uint64_t start = hl::Now();
    hl::LoopResult r = hl::RunFor(3600 * 1000);
    EXPECT_FALSE(r.quit);
    EXPECT_EQ(hl::Now() - start, 3600u * 1000u);
    // 3,600,000 ms / 50 ms = 72,000: no tick is merged or lost, and the one due exactly at the end
    // of the hour counts too.
    EXPECT_EQ(g_timers, 72000);
    // GetTickCount is 32 bits wide, so start is narrowed first; the unsigned difference then stays
    // right even if the count wraps.
    EXPECT_EQ(GetTickCount() - static_cast<DWORD>(start), 3600u * 1000u);
}

TEST_F(Headless, GetMessageWaitsForTheNextTimerAndScriptedEvents) {
    HWND h = FullScreen();
    SetTimer(h, 1, 100, nullptr);
    uint64_t start = hl::Now();
    // Scheduled, not pressed now. 250 ms falls between the ticks at 200 and 300, so the result
    // shows that a waiting GetMessageA moves the clock to whichever event comes next.
    hl::After(250, [] { hl::KeyPress('Q'); });
    std::vector<std::pair<UINT, uint64_t>> got;
    MSG msg;
    // The limit of five ends the loop, because the repeating timer would keep GetMessageA supplied
    // for ever.
    while (got.size() < 5 && GetMessageA(&msg, nullptr, 0, 0)) {
        if (msg.message == WM_TIMER || msg.message == WM_KEYDOWN)
            got.push_back({msg.message, hl::Now() - start});
        DispatchMessageA(&msg);
    }
    std::vector<std::pair<UINT, uint64_t>> expected = {
        {WM_TIMER, 100}, {WM_TIMER, 200}, {WM_KEYDOWN, 250}, {WM_TIMER, 300}, {WM_TIMER, 400}};
    EXPECT_EQ(got, expected);
}

TEST_F(Headless, KeysGoToTheFocusWindowAndBecomeCharacters) {
    HWND h = FullScreen();
    ASSERT_EQ(GetFocus(), h);
    // The key code 'A' without Shift gives the character 'a', while 'B' under Shift gives 'B'.
    // Holding Alt turns key and character messages into their WM_SYS forms; F10 gets the same form
    // with no Alt held.
    hl::KeyPress('A');
    hl::KeyDown(VK_SHIFT);
    hl::KeyPress('B');
    hl::KeyUp(VK_SHIFT);
    hl::KeyDown(VK_MENU);
    hl::KeyPress('X');
    hl::KeyUp(VK_MENU);
    hl::KeyPress(VK_F10);
    hl::Pump();
    std::vector<std::pair<UINT, WPARAM>> got;
    for (const Seen& s :
         Only({WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_SYSKEYDOWN, WM_SYSKEYUP, WM_SYSCHAR}))
        got.push_back({s.message, s.wParam});
    std::vector<std::pair<UINT, WPARAM>> expected = {
        {WM_KEYDOWN, 'A'},      {WM_CHAR, 'a'},          {WM_KEYUP, 'A'},
        {WM_KEYDOWN, VK_SHIFT}, {WM_KEYDOWN, 'B'},       {WM_CHAR, 'B'},
        {WM_KEYUP, 'B'},        {WM_KEYUP, VK_SHIFT},    {WM_SYSKEYDOWN, VK_MENU},
        {WM_SYSKEYDOWN, 'X'},   {WM_SYSCHAR, 'x'},       {WM_SYSKEYUP, 'X'},
        {WM_SYSKEYUP, VK_MENU}, {WM_SYSKEYDOWN, VK_F10}, {WM_SYSKEYUP, VK_F10},
    };
    EXPECT_EQ(got, expected);
    const Seen up = Only({WM_KEYUP}).front();
    // The cast drops any sign extension of a 64-bit LPARAM. Bits 30 and 31 are both set, so the
    // shift leaves binary 11, which is 3.
    EXPECT_EQ(static_cast<DWORD>(up.lParam) >> 30, 3u);  // previous state down, released
    EXPECT_EQ((static_cast<DWORD>(up.lParam) >> 16) & 0xFF, 0x1Eu);  // the scan code of A
}

TEST_F(Headless, MouseMovesMergeAndButtonsDoubleClickOnlyInTime) {
    HWND h = FullScreen();
    hl::MouseMove(10, 10);
    hl::MouseMove(11, 12);
    hl::MouseMove(15, 17);
    hl::Pump();
    auto moves = Only({WM_MOUSEMOVE});
    ASSERT_EQ(moves.size(), 1u);  // nobody looked in between: one move to the last place
    EXPECT_EQ(LOWORD(moves[0].lParam), 15);
    EXPECT_EQ(HIWORD(moves[0].lParam), 17);
    EXPECT_NE(Only({WM_SETCURSOR}).size(), 0u);

    g_seen.clear();
    // No virtual time passes between these two clicks, so the second press arrives as
    // WM_LBUTTONDBLCLK in place of WM_LBUTTONDOWN; its release is an ordinary WM_LBUTTONUP. After
    // the pause of 600 ms, longer than the Windows default of 500 ms, a press counts as a first
    // one again.
    hl::Click(hl::Button::Left);
    hl::Click(hl::Button::Left);
    hl::Pump();
    hl::Advance(600);  // too late for a double click
    hl::Click(hl::Button::Left);
    hl::Click(hl::Button::Right);
    hl::Pump();
    std::vector<UINT> got;
    for (const Seen& s :
         Only({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_RBUTTONUP}))
        got.push_back(s.message);
    EXPECT_EQ(got, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP,
                                      WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP}));
    // The button going down is already reported as held in its own message.
    EXPECT_EQ(Only({WM_LBUTTONDOWN})[0].wParam & MK_LBUTTON, static_cast<WPARAM>(MK_LBUTTON));

    // SetCursorPos moves the mouse as a real movement does.
    g_seen.clear();
    SetCursorPos(40, 50);
    hl::Pump();
    ASSERT_EQ(Only({WM_MOUSEMOVE}).size(), 1u);
    POINT p;
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 40);
    EXPECT_EQ(p.y, 50);
    // x is limited to width - 1 = 319 and y to 0. The new position can be read back at once,
    // without pumping.
    SetCursorPos(5000, -3);  // kept on the screen
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 319);
    EXPECT_EQ(p.y, 0);
    (void)h;
}

// A disabled window takes no clicks, and neither do the windows inside it (nor theirs): an
// owner disabled under a modal dialog keeps its controls from answering.
TEST_F(Headless, ClicksInsideADisabledWindowReachNobody) {
    HWND top = FullScreen();
    HWND child = CreateWindowExA(0, "HeadlessTest", "child", WS_CHILD | WS_VISIBLE, 10, 10, 100, 80,
                                 top, nullptr, GetModuleHandleA(nullptr), nullptr);
    HWND grandchild = CreateWindowExA(0, "HeadlessTest", "inner", WS_CHILD | WS_VISIBLE, 5, 5, 40,
                                      30, child, nullptr, GetModuleHandleA(nullptr), nullptr);
    // The move comes first because a click carries no position and lands where the mouse is. The
    // result lists the windows that got a left press, so an empty list means nobody did.
    auto clicksAt = [&](int x, int y) {
        g_seen.clear();
        hl::MouseMove(x, y);
        hl::Click(hl::Button::Left);
        hl::Pump();
        std::vector<HWND> got;
        for (const Seen& s : Only({WM_LBUTTONDOWN})) got.push_back(s.hwnd);
        return got;
    };
    // The child covers (10, 10) to (109, 89) and the grandchild, placed at 5, 5 inside it, (15,
    // 15) to (54, 44). So (20, 20) lies in all three windows and the innermost wins, while (200,
    // 150) lies in top alone.
    EXPECT_EQ(clicksAt(20, 20), std::vector<HWND>{grandchild});
    EnableWindow(top, FALSE);
    EXPECT_TRUE(clicksAt(20, 20).empty());
    EXPECT_TRUE(clicksAt(200, 150).empty());
    EnableWindow(top, TRUE);
    // With top enabled again, this isolates the middle level: the grandchild is itself enabled,
    // yet gets no click, and the click does not fall through to top either.
    EnableWindow(child, FALSE);
    EXPECT_TRUE(clicksAt(20, 20).empty());
    EXPECT_EQ(clicksAt(200, 150), std::vector<HWND>{top});
}

TEST_F(Headless, LosingTheActivationSendsTheDeactivationMessages) {
    HWND h = FullScreen();
    hl::DeactivateApp();
    hl::Pump();
    std::vector<std::pair<UINT, WPARAM>> got;
    for (const Seen& s : Only({WM_NCACTIVATE, WM_ACTIVATE, WM_ACTIVATEAPP, WM_KILLFOCUS}))
        got.push_back({s.message, s.wParam});
    // The order counts as well as the values. WM_KILLFOCUS carries the window that gains the
    // focus, which is 0 here because none of this program's windows does.
    EXPECT_EQ(got, (std::vector<std::pair<UINT, WPARAM>>{{WM_NCACTIVATE, FALSE},
                                                         {WM_ACTIVATE, WA_INACTIVE},
                                                         {WM_ACTIVATEAPP, FALSE},
                                                         {WM_KILLFOCUS, 0}}));
    EXPECT_EQ(GetActiveWindow(), nullptr);
    EXPECT_EQ(GetFocus(), nullptr);
    // Keys go to another program now.
    g_seen.clear();
    hl::KeyPress('A');
    hl::Pump();
    EXPECT_TRUE(Only({WM_KEYDOWN}).empty());

    hl::ActivateApp(h);
    hl::Pump();
    EXPECT_EQ(GetActiveWindow(), h);
    EXPECT_EQ(GetFocus(), h);
    EXPECT_EQ(Only({WM_ACTIVATEAPP}).back().wParam, static_cast<WPARAM>(TRUE));
}

TEST_F(Headless, WindowsDrawOnTheScreenThatCanBeCaptured) {
    HWND h = FullScreen();
    // The class brush erased the window black when it was shown.
    EXPECT_EQ(hl::ScreenPixel(100, 100), 0u);
    HDC dc = GetDC(h);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    // Right and bottom edges are exclusive: (29, 39) is the last pixel filled and (30, 40) the
    // first left black.
    RECT r{10, 20, 30, 40};
    FillRect(dc, &r, red);
    ReleaseDC(h, dc);
    // ScreenPixel gives red in the high byte, 0xFF0000, whereas the COLORREF made by RGB(255, 0,
    // 0) holds it in the low byte.
    EXPECT_EQ(hl::ScreenPixel(10, 20), 0xFF0000u);
    EXPECT_EQ(hl::ScreenPixel(29, 39), 0xFF0000u);
    EXPECT_EQ(hl::ScreenPixel(30, 40), 0u);

    // Painting is clipped to the update rectangle.
    RECT part{0, 0, 5, 5};
    // Only this 5 by 5 corner becomes invalid, so the full-screen fill below reaches (4, 4) but
    // not (6, 6). FALSE asks for no background erase.
    InvalidateRect(h, &part, FALSE);
    PAINTSTRUCT ps;
    dc = BeginPaint(h, &ps);
    RECT all{0, 0, 320, 200};
    FillRect(dc, &all, red);
    EndPaint(h, &ps);
    EXPECT_EQ(hl::ScreenPixel(4, 4), 0xFF0000u);
    EXPECT_EQ(hl::ScreenPixel(6, 6), 0u);
    DeleteObject(red);

    std::string png = TempFile("screen.png");
    ASSERT_TRUE(hl::CaptureScreen(png.c_str()));
    std::ifstream in(png, std::ios::binary);
    char sig[8] = {};
    in.read(sig, 8);
    // The letters stand at bytes 1 to 3 of a PNG signature, after one byte that is not text. The
    // buffer starts zeroed, so a file that could not be read fails here.
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 320);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 200);
}

// Builds a mono 8-bit PCM wave file at 11025 samples a second. A sample is one byte, so 11025
// samples last 1000 ms and 1103 about 100 ms; the whole file takes 44 + samples bytes.
std::vector<uint8_t> Wave(uint32_t samples) {
    std::vector<uint8_t> w;
    // Writes the lowest byte first whatever the host's byte order, as RIFF requires: 11025 is
    // 0x2B11 and goes out as 11 2B 00 00.
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) w.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto put16 = [&](uint16_t v) {
        w.push_back(static_cast<uint8_t>(v));
        w.push_back(static_cast<uint8_t>(v >> 8));
    };
    w.insert(w.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own 8-byte head: 4 for "WAVE", 24 for the format chunk and 8
    // for the head of the data chunk make 36.
    put32(36 + samples);
    w.insert(w.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(16);
    // Format 1 is plain PCM, followed by one channel. The byte rate repeats the sample rate
    // because block align is 1 byte.
    put16(1);
    put16(1);
    put32(11025);
    put32(11025);
    put16(1);
    put16(8);
    w.insert(w.end(), {'d', 'a', 't', 'a'});
    put32(samples);
    // Silence is 128 in unsigned 8-bit sound; the samples climb from 128 to 143 and start over.
    for (uint32_t i = 0; i < samples; ++i) w.push_back(static_cast<uint8_t>(128 + (i & 15)));
    return w;
}

TEST_F(Headless, SoundsAreRecordedAndANewOneCutsOffTheOnePlaying) {
    std::vector<uint8_t> one = Wave(11025);  // one second
    std::vector<uint8_t> two = Wave(1103);
    // SND_MEMORY makes the string argument a pointer to the wave bytes, hence the casts. SND_ASYNC
    // returns while the sound plays, so the vectors must outlive the playing.
    UINT flags = SND_ASYNC | SND_NODEFAULT | SND_MEMORY;
    uint64_t start = hl::Now();
    ASSERT_TRUE(sndPlaySoundA(reinterpret_cast<LPCSTR>(one.data()), flags));
    hl::Advance(300);
    // At 300 ms the one-second sound is still playing, so SND_NOSTOP makes the call give up. The
    // refused sound leaves no record.
    EXPECT_FALSE(sndPlaySoundA(reinterpret_cast<LPCSTR>(two.data()), flags | SND_NOSTOP));
    ASSERT_TRUE(sndPlaySoundA(reinterpret_cast<LPCSTR>(two.data()), flags));
    // This has the RIFF and WAVE marks but no format or data chunk. Its refusal adds no record and
    // does not interrupt the second sound, whose cutOff stays false.
    std::vector<uint8_t> junk = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'};
    EXPECT_FALSE(sndPlaySoundA(reinterpret_cast<LPCSTR>(junk.data()), flags));
    const auto& sounds = hl::Sounds();
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[0].timeMs - start, 0u);
    EXPECT_EQ(sounds[0].bytes, one.size());
    EXPECT_EQ(sounds[0].durationMs, 1000u);
    EXPECT_TRUE(sounds[0].cutOff);
    EXPECT_EQ(sounds[1].timeMs - start, 300u);
    EXPECT_EQ(sounds[1].data, two);
    EXPECT_EQ(sounds[1].flags, flags);
    EXPECT_NE(sounds[0].hash, sounds[1].hash);
    EXPECT_FALSE(sounds[1].cutOff);
}

TEST_F(Headless, MessageBoxesAndBeepsAreRecordedWithScriptedAnswers) {
    // One answer is scripted for three boxes. The first uses it up; the others fall back to IDOK
    // for a plain box and IDRETRY for a retry box.
    hl::AnswerMessageBoxes({IDNO});
    EXPECT_EQ(MessageBoxA(nullptr, "Really?", "Question", MB_YESNO), IDNO);
    EXPECT_EQ(MessageBoxA(nullptr, "Done", "Tidelark", MB_ICONEXCLAMATION | MB_TASKMODAL), IDOK);
    EXPECT_EQ(MessageBoxA(nullptr, "Again?", "Question", MB_RETRYCANCEL), IDRETRY);
    ASSERT_EQ(hl::MessageBoxes().size(), 3u);
    EXPECT_EQ(hl::MessageBoxes()[1].text, "Done");
    EXPECT_EQ(hl::MessageBoxes()[1].caption, "Tidelark");
    EXPECT_EQ(hl::MessageBoxes()[1].type, static_cast<UINT>(MB_ICONEXCLAMATION | MB_TASKMODAL));
    MessageBeep(MB_ICONEXCLAMATION);
    ASSERT_EQ(hl::Beeps().size(), 1u);
    EXPECT_EQ(hl::Beeps()[0].type, static_cast<UINT>(MB_ICONEXCLAMATION));

    // Starts as TRUE so that the FALSE checked below proves the call wrote to it.
    BOOL previous = TRUE;
    EXPECT_TRUE(SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, TRUE, &previous, 0));
    EXPECT_FALSE(previous);
    EXPECT_TRUE(hl::ScreenSaverRunning());
    EXPECT_EQ(hl::ScreenSaverRunningCalls(), 1);
}

// Picks its ending from the first letter of the command line: 'x' exits from within, 'w' waits on
// an empty queue, 't' waits with a timer running, and other letters return 3.
int WINAPI ExitingMain(HINSTANCE, HINSTANCE, LPSTR line, int) {
    // ExitProcess does not return here, so this run reports 5 and never reaches the 3 at the end.
    if (line[0] == 'x') ExitProcess(5);
    if (line[0] == 'w') {
        MSG msg;
        while (GetMessageA(&msg, nullptr, 0, 0)) DispatchMessageA(&msg);
    }
    if (line[0] == 't') {
        // Each run is a process of its own: classes of earlier runs are gone.
        WNDCLASSA wc{};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "HeadlessTest";
        RegisterClassA(&wc);
        HWND h = CreateWindowExA(0, "HeadlessTest", "t", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10,
                                 nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        // The timer always gives the loop something to wait for, so this run ends at the time
        // limit and not by idling.
        SetTimer(h, 1, 50, nullptr);
        MSG msg;
        while (GetMessageA(&msg, nullptr, 0, 0)) DispatchMessageA(&msg);
    }
    return 3;
}

// Turns the previous-instance handle into an exit code, which is how the test gets to see it.
int WINAPI PreviousMain(HINSTANCE, HINSTANCE previous, LPSTR, int) {
    return previous ? 1 : 0;
}

TEST_F(Headless, WholeProgramsEndByReturnExitTimeLimitOrIdling) {
    struct Case {
        const char* line;
        hl::EndReason reason;
        int code;
        uint64_t endMs;
    };
    // The first three runs end at 0 ms because nothing in them lets virtual time pass: with no
    // timer or scripted event, 'w' could wait for ever and is stopped as idle. 't' uses its full
    // 1000 ms.
    const Case cases[] = {
        {"r", hl::EndReason::Returned, 3, 0},
        {"x", hl::EndReason::Exited, 5, 0},
        {"w", hl::EndReason::Idle, 0, 0},
        {"t", hl::EndReason::TimeLimit, 0, 1000},
    };
    for (const Case& c : cases) {
        hl::ProgramResult r = hl::RunWinMain(ExitingMain, c.line, 1000);
        EXPECT_EQ(r.reason, c.reason) << c.line;
        EXPECT_EQ(r.exitCode, c.code) << c.line;
        EXPECT_EQ(r.endMs, c.endMs) << c.line;
        EXPECT_TRUE(hl::TopLevelWindows().empty()) << c.line;  // a finished run leaves nothing
    }
    // A window created by a run is still listed among the windows made since Start.
    EXPECT_FALSE(hl::CreatedWindows().empty());

    // The previous instance handle says whether another copy holds the program's lock.
    EXPECT_EQ(hl::RunWinMain(PreviousMain, "", 10).exitCode, 0);
    ASSERT_TRUE(hl::HoldInstanceLock("program"));
    EXPECT_EQ(hl::RunWinMain(PreviousMain, "", 10).exitCode, 1);
    hl::ReleaseInstanceLock("program");
    EXPECT_EQ(hl::RunWinMain(PreviousMain, "", 10).exitCode, 0);
}

TEST_F(Headless, TheInstanceLockFileIsHeldUntilReleasedAndStaleFilesDoNotCount) {
    // TempFile is used just for its folder; no file "x" is created.
    fs::path runtime = fs::path(TempFile("x")).parent_path() / "runtime";
    fs::remove_all(runtime);
    fs::create_directories(runtime);
    // The XDG rules want the runtime folder open to its owner alone, so replace drops whatever
    // other permissions it was created with.
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    // The setting holds for the whole process, so it comes before the first lock request and is
    // removed at the end of the test.
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    fs::path lockFile = runtime / "tidesuite" / "locktest.instance";
    fs::create_directories(lockFile.parent_path());
    fs::permissions(lockFile.parent_path(), fs::perms::owner_all, fs::perm_options::replace);
    {
        // The inner block closes the stream, so the text is written out before the lock is
        // requested.
        std::ofstream stale(lockFile);
        stale << "999999\n";  // left by a copy that is gone
    }
    // Both spellings lead to locktest.instance: letter case and ".exe" are dropped. The second
    // request therefore fails, even from the same process.
    ASSERT_TRUE(hl::HoldInstanceLock("LockTest.exe", true));
    EXPECT_FALSE(hl::HoldInstanceLock("locktest", true));
    // Another process opening the file cannot take the lock while it is held.
    int fd = open(lockFile.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    EXPECT_NE(flock(fd, LOCK_EX | LOCK_NB), 0);
    hl::ReleaseInstanceLock("locktest");
    EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    close(fd);
    unsetenv("XDG_RUNTIME_DIR");
}

TEST_F(Headless, CursorCounterAndShapeDecideWhetherItShows) {
    EXPECT_FALSE(hl::CursorVisible());  // no shape yet
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    EXPECT_TRUE(hl::CursorVisible());
    // ShowCursor returns the new count: 0 to -1 hides the cursor, -1 back to 0 shows it.
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_FALSE(hl::CursorVisible());
    EXPECT_EQ(ShowCursor(TRUE), 0);
    EXPECT_TRUE(hl::CursorVisible());
    // The count is still 0, so the missing shape alone hides the cursor.
    SetCursor(nullptr);
    EXPECT_FALSE(hl::CursorVisible());
}

}  // namespace
