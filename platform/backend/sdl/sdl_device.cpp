/*
 * Shows the program's in-memory screen through SDL windows and turns SDL events into queued
 * DeviceInput records. Drawing marks tiles in screen_.damage; Present brings the windows in line
 * with the mode, has the ChangeTracker pick the marked tiles that really differ, and passes those
 * rectangles to DrawOutput. PollInput, Wait and IdlePeek drive this from the program's message
 * loop and sleep in Rest, which cuts a sleep short for pending deadlines. The pointer is mapped
 * both ways through the Placement in an output's scaler, so a window has to be drawn once before
 * positions translate. Start must succeed first: it picks the mode the other code branches on.
 */
#include "backend/sdl/sdl_device.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include "backend/sdl/picture_scaler.h"
#include "backend/sdl/sdl_keys.h"
#include "backend/sdl/sdl_sound.h"
#include "backend/sdl/x11_presenter.h"
#include "backend/sdl/x11_windows.h"
#include "kernel/host_clock.h"
#include "user/user_internal.h"
#include "win_mmsystem.h"

namespace platform {
namespace {

using sdl_internal::FitPicture;
using sdl_internal::PictureScaler;
using sdl_internal::PixelLayout;
using sdl_internal::Placement;

// While the program works without waiting (a long load), what it drew is still shown this often.
constexpr uint64_t kPresentWhileBusyMs = 16;
// Now and then the whole screen is compared, for drawing that no window DC reported.
constexpr uint64_t kSweepEveryMs = 1000;
// Focus that moves between windows of the program passes through "no window of ours has it";
// only a loss that lasts this long takes the activation away.
constexpr uint64_t kFocusGraceMs = 150;
// After a request to end (SIGTERM, the window closed), the program has this long to close its
// windows and return; then the process ends anyway.
constexpr uint64_t kQuitDeadlineMs = 900;
// Longest single wait, so that looping sounds and deadlines are looked after.
constexpr uint64_t kLongestWaitMs = 250;

// One SDL window together with the part of the screen it shows and the state needed to draw it.
// DrawOutput keeps the scaler, the surface size and the redraw flag up to date; the Sync methods
// set the source.
struct Output {
    SDL_Window* window = nullptr;
    // The SDL window wraps one that another program owns: Release does not destroy it and
    // DropOutputs keeps it in the list.
    bool foreign = false;
    bool black = false;   // a further monitor under a full-screen window: always black
    HWND hwnd = nullptr;  // on the desktop: the window it shows
    RECT source{};        // the part of the screen it shows
    // With a presenter this scaler does no drawing, but its placement is still kept current
    // because ToScreen and CursorMoved map the pointer through it.
    PictureScaler scaler;
    // The drawable size in pixels at the last DrawOutput, 0 before the first. A different size
    // forces a full redraw, and on HiDPI monitors it differs from the window size in points.
    int surfaceWidth = 0, surfaceHeight = 0;
    // Asks the next DrawOutput for the whole picture and its black bars instead of the changed
    // parts. It starts true because a new window has no content yet.
    bool redraw = true;
    std::vector<uint32_t> scratch;  // for window surfaces that are not 32 bits a pixel
    // On X11 the server scales the picture; elsewhere the device does, into SDL's window surface.
    std::unique_ptr<sdl_internal::X11Presenter> presenter;
};

int Width(const RECT& r) {
    return r.right - r.left;
}
int Height(const RECT& r) {
    return r.bottom - r.top;
}

// The SDL device. It owns the screen's pixels, the windows that show them, the input queue and the
// sound output; Pump fills the queue and PollInput empties it.
class SdlDevice : public Device {
  public:
    ~SdlDevice() override;
    bool Start(const SdlDeviceOptions& options, std::string* error);

    const char* Name() const override { return "sdl"; }
    bool SharedDisplay() const override { return true; }
    PixelBuffer& Screen() override { return screen_; }
    void ScreenChanged(const RECT& area) override;
    bool PollInput(DeviceInput* out) override;
    void Wait(uint64_t wakeMs) override;
    void IdlePeek(uint64_t wakeMs) override;
    void PlaySound(const SoundRequest& sound) override;
    bool SoundPlaying() override { return sound_.Playing(); }
    int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT type) override;
    void Beep(UINT type) override { sound_.Beep(); }
    void CursorMoved(int x, int y) override;
    void CursorChanged(HCURSOR cursor, bool visible) override;
    void NativeSize(int* width, int* height) override {
        *width = nativeWidth_;
        *height = nativeHeight_;
    }
    void SetScreenSize(int width, int height) override;

  private:
    // Desktop gives each visible top-level window a borderless SDL window, or one full-screen
    // picture when a window covers the screen. Windowed shows the whole screen in one resizable
    // window. Foreign draws into an existing X11 window and takes no mouse or key input from it.
    enum class Mode { Desktop, Windowed, Foreign };

    void Present();
    void SyncOutputs();
    void SyncDesktop();
    void DropOutputs();
    Output* MakeOutput(SDL_Window* window, HWND hwnd, const RECT& source);
    void DrawOutput(Output& output, const std::vector<RECT>& changes);
    void PlaceDesktopWindow(Output& output, const RECT& screenRect);
    Placement ScreenOnMonitor() const;

    void Pump();
    void Handle(const SDL_Event& event);
    void Rest(uint64_t untilMs);
    void AfterEvents();
    Output* OutputOf(Uint32 windowId);
    Output* MainOutput();
    bool ToScreen(const Output& output, int x, int y, POINT* out);
    void Moved(const POINT& p);
    void RequestQuit();

    Mode mode_ = Mode::Desktop;
    std::string title_;
    PixelBuffer screen_;
    // The monitor's size in pixels, or the foreign window's at start, held to 1..8192. The
    // program's screen may be another size, in which case the picture is scaled.
    int nativeWidth_ = 0, nativeHeight_ = 0;
    SDL_Rect primary_{};  // the primary monitor on the desktop, in SDL's window coordinates

    sdl_internal::ChangeTracker changes_;
    // When Present last ran, which limits how often PollInput presents, and when the whole screen
    // was last marked for comparison.
    uint64_t lastPresentMs_ = 0, lastSweepMs_ = 0;

    std::vector<std::unique_ptr<Output>> outputs_;
    // True while outputs_ holds the full-screen picture and its black companions, so SyncDesktop
    // need not rebuild them on each Present.
    bool fullScreenLayout_ = false;

    std::deque<DeviceInput> input_;
    // The last position given to the program or set by it; Moved drops reports that repeat it.
    POINT mouse_{-1, -1};
    // everFocused_ makes focus losses before the first gain count for nothing. deactivated_ says
    // that a Deactivate was queued with no Activate since, so the two stay paired.
    bool everFocused_ = false, deactivated_ = false;
    uint64_t focusLostAtMs_ = 0;
    bool focusLost_ = false;
    uint64_t quitAtMs_ = 0;
    bool quitting_ = false;

    sdl_internal::SdlSound sound_;
};

// The pictures of a window go before the window, and everything before SDL's connection.
void Release(Output& output) {
    // Clearing the pointer at the end makes a second call harmless, and a foreign window is left
    // to its owner.
    output.presenter.reset();
    if (output.window && !output.foreign) SDL_DestroyWindow(output.window);
    output.window = nullptr;
}

// This also runs after a failed Start. The sound is closed by hand because the member sound_ is
// destroyed after this body, when SDL_Quit has already run.
SdlDevice::~SdlDevice() {
    sound_.Close();
    for (auto& output : outputs_) Release(*output);
    outputs_.clear();
    SDL_Quit();
}

// Picks the mode and sets the hints before SDL's video starts, since the driver choice is read at
// that point. On failure it returns false with the reason in *error, which must not be null here.
bool SdlDevice::Start(const SdlDeviceOptions& options, std::string* error) {
    title_ = options.title;
    // SDL 2 keeps the screen saver off unless told otherwise.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // Without this a full-screen window would minimise itself when another window, such as a
    // message box, takes the focus.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // The click that brings a window to the front also reaches the program as a click.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // The device scales the picture itself and updates only what changed: the window's own
    // framebuffer (shared memory on X11) does that best. A texture framebuffer would bring a
    // renderer, on machines without a graphics card a software OpenGL with a thread per core.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // The foreign window is given as an X11 window id, so no other video driver can open it. It
    // takes precedence over the windowed option.
    if (options.foreignWindow) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        mode_ = Mode::Foreign;
    } else if (options.windowed) {
        mode_ = Mode::Windowed;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        *error = SDL_GetError();
        return false;
    }
    // SDL may turn text input on along with video, and an input method could then swallow key
    // presses that Handle expects as plain key events.
    SDL_StopTextInput();
    if (mode_ == Mode::Foreign) {
        SDL_Window* window = SDL_CreateWindowFrom(
            reinterpret_cast<void*>(static_cast<uintptr_t>(options.foreignWindow)));
        if (!window) {
            *error = SDL_GetError();
            return false;
        }
        SDL_SysWMinfo info;
        // SDL_GetWindowWMInfo fails unless the version has been filled in by the caller.
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
            sdl_internal::X11SelectStructureAndExpose(info.info.x11.display, options.foreignWindow);
        SDL_GetWindowSizeInPixels(window, &nativeWidth_, &nativeHeight_);
        // The empty source differs from the whole screen, so the first SyncOutputs fills it in and
        // asks for a redraw.
        MakeOutput(window, nullptr, RECT{0, 0, 0, 0})->foreign = true;
    } else {
        SDL_DisplayMode desktop{};
        // Two sizes of display 0 are needed: the mode gives its pixels for the native size, the
        // bounds give its place in the coordinates SDL positions windows in.
        if (SDL_GetDesktopDisplayMode(0, &desktop) != 0 ||
            SDL_GetDisplayBounds(0, &primary_) != 0) {
            *error = SDL_GetError();
            return false;
        }
        nativeWidth_ = desktop.w;
        nativeHeight_ = desktop.h;
        // The host's pointer stays hidden over our windows until CursorChanged shows it. In
        // Foreign mode it is left alone.
        SDL_ShowCursor(SDL_DISABLE);
    }
    nativeWidth_ = std::clamp(nativeWidth_, 1, 8192);
    nativeHeight_ = std::clamp(nativeHeight_, 1, 8192);
    // A requested size of 0 or less means the native size, taken for width and height separately.
    int width = options.screenWidth > 0 ? options.screenWidth : nativeWidth_;
    int height = options.screenHeight > 0 ? options.screenHeight : nativeHeight_;
    SetScreenSize(width, height);
    lastPresentMs_ = lastSweepMs_ = ClockNowMs();
    return true;
}

// ---------------------------------------------------------------------------------------------
// The screen and its outputs

void SdlDevice::SetScreenSize(int width, int height) {
    // Starts a new black screen of the given size, held to 1..8192, so the old pixels are lost.
    // Start calls this too, after mode_ is settled, because the last step depends on it.
    screen_.width = std::clamp(width, 1, 8192);
    screen_.height = std::clamp(height, 1, 8192);
    screen_.pixels.assign(static_cast<size_t>(screen_.width) * screen_.height, 0);
    // A fresh tracker knows no size, so its next Take reports the whole screen as changed instead
    // of comparing with hashes of the old one.
    changes_ = sdl_internal::ChangeTracker{};
    screen_.damage.Fit(screen_.width, screen_.height);
    screen_.exactChanges = true;
    for (auto& output : outputs_) output->redraw = true;
    // The desktop windows are placed again for the new scale.
    if (mode_ == Mode::Desktop) DropOutputs();
}

void SdlDevice::ScreenChanged(const RECT& area) {
    // This just marks tiles; nothing reaches a window before the next Present, so many small
    // drawings cost one update.
    screen_.MarkDrawn(area.left, area.top, area.right, area.bottom);
}

// Where the whole screen would lie on the primary monitor, relative to that monitor's corner. A
// 640x480 screen on 1920x1080 becomes 1440x1080 at x 240, y 0.
Placement SdlDevice::ScreenOnMonitor() const {
    return FitPicture(screen_.width, screen_.height, primary_.w, primary_.h);
}

// Adds an output that takes over the window, which Release later destroys unless the output is
// marked foreign. The returned pointer survives later growth of outputs_, as the vector holds
// pointers, but not the erasing of that output.
Output* SdlDevice::MakeOutput(SDL_Window* window, HWND hwnd, const RECT& source) {
    auto output = std::make_unique<Output>();
    output->window = window;
    output->hwnd = hwnd;
    output->source = source;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    const char* scaler = std::getenv("TIDE_SDL_SCALER");
    // Setting TIDE_SDL_SCALER to "device" turns the X11 presenter off, so the scaling in this
    // process can be used on X11 as well.
    bool ownScaler = scaler && std::strcmp(scaler, "device") == 0;
    if (!ownScaler && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        output->presenter = std::make_unique<sdl_internal::X11Presenter>();
        // A presenter that does not open is dropped, and DrawOutput then takes the window surface
        // path for this output.
        if (!output->presenter->Open(info.info.x11.display, info.info.x11.window))
            output->presenter.reset();
    }
    outputs_.push_back(std::move(output));
    return outputs_.back().get();
}

// Closes our own windows and leaves a foreign one in place. Resetting the layout flag lets the
// next SyncDesktop build what it needs from nothing.
void SdlDevice::DropOutputs() {
    for (auto& output : outputs_)
        if (!output->foreign) Release(*output);
    std::erase_if(outputs_, [](const std::unique_ptr<Output>& o) { return !o->foreign; });
    fullScreenLayout_ = false;
}

// The first output that shows a picture, or null when there is none. With separate desktop windows
// that is simply the first in the list.
Output* SdlDevice::MainOutput() {
    for (auto& output : outputs_)
        if (!output->black) return output.get();
    return nullptr;
}

// Events can still be queued for a window that has since been destroyed, so callers must expect
// null.
Output* SdlDevice::OutputOf(Uint32 windowId) {
    SDL_Window* window = SDL_GetWindowFromID(windowId);
    for (auto& output : outputs_)
        if (output->window == window) return output.get();
    return nullptr;
}

// Moves and sizes an SDL window to cover its part of the scaled screen. With 640x480 on a
// 1920x1080 monitor at the origin, a rectangle from x 100 to 300 goes to 240 + 100 * 1440 / 640 =
// 465 and is 450 wide.
void SdlDevice::PlaceDesktopWindow(Output& output, const RECT& screenRect) {
    Placement monitor = ScreenOnMonitor();
    auto scaled = [](long v, int to, int from) { return static_cast<int>(v * to / from); };
    int x = primary_.x + monitor.x + scaled(screenRect.left, monitor.width, screen_.width);
    int y = primary_.y + monitor.y + scaled(screenRect.top, monitor.height, screen_.height);
    // A sliver can scale down to 0, which is no usable window size.
    int w = std::max(1, scaled(Width(screenRect), monitor.width, screen_.width));
    int h = std::max(1, scaled(Height(screenRect), monitor.height, screen_.height));
    int cx, cy, cw, ch;
    // The current place is compared first, because this runs on each Present and the window
    // manager should hear of real changes only.
    SDL_GetWindowPosition(output.window, &cx, &cy);
    SDL_GetWindowSize(output.window, &cw, &ch);
    if (cx != x || cy != y) SDL_SetWindowPosition(output.window, x, y);
    if (cw != w || ch != h) SDL_SetWindowSize(output.window, w, h);
    // A window that moved on the screen now shows other pixels even if nothing was drawn, so the
    // list of changes alone would not refresh it.
    if (!EqualRect(&output.source, &screenRect)) output.redraw = true;
    output.source = screenRect;
}

// Makes the SDL windows match the program's visible top-level windows. Present calls it each time,
// so it compares and adjusts, and rebuilds just when the layout switches to or from full screen.
void SdlDevice::SyncDesktop() {
    user::State& s = user::UserState();
    const RECT whole{0, 0, screen_.width, screen_.height};
    struct Shown {
        HWND hwnd;
        RECT rect;
    };
    std::vector<Shown> shown;
    bool coversScreen = false;
    for (HWND top : s.topLevel) {
        user::Window* w = user::Find(top);
        if (!w || w->destroying || !user::IsShown(*w) || (w->style & WS_MINIMIZE)) continue;
        POINT origin = user::WindowOriginOnScreen(*w);
        RECT rect{origin.x, origin.y, origin.x + Width(w->rect), origin.y + Height(w->rect)};
        // Tested before clipping, so a window that hangs over the edges counts too: on a 640 wide
        // screen, one from -4 to 644 covers the width.
        if (rect.left <= 0 && rect.top <= 0 && rect.right >= whole.right &&
            rect.bottom >= whole.bottom)
            coversScreen = true;
        RECT visible;
        // Clipping keeps the source inside the screen's pixels, which DrawOutput relies on when it
        // points into them. A window wholly outside gets no SDL window.
        if (IntersectRect(&visible, &rect, &whole)) shown.push_back(Shown{top, visible});
    }
    if (coversScreen) {
        if (fullScreenLayout_) return;
        DropOutputs();
        // The picture on the primary monitor, every other monitor black.
        Uint32 flags = SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_ALLOW_HIGHDPI;
        // SDL answers a negative number on failure; the picture on the primary monitor is then
        // still made.
        int displays = std::max(1, SDL_GetNumVideoDisplays());
        for (int display = 1; display < displays; ++display) {
            SDL_Rect bounds;
            if (SDL_GetDisplayBounds(display, &bounds) != 0) continue;
            SDL_Window* window = SDL_CreateWindow("", bounds.x, bounds.y, bounds.w, bounds.h,
                                                  flags | SDL_WINDOW_BORDERLESS);
            if (window) MakeOutput(window, nullptr, RECT{0, 0, 0, 0})->black = true;
        }
        SDL_Window* window =
            SDL_CreateWindow(title_.c_str(), primary_.x, primary_.y, primary_.w, primary_.h, flags);
        // The flag is still false here, so the next Present drops the black windows and tries
        // again.
        if (!window) return;
        MakeOutput(window, nullptr, whole);
        // Raised after the black windows exist, so that the picture ends up above them.
        SDL_RaiseWindow(window);
        fullScreenLayout_ = true;
        return;
    }
    if (fullScreenLayout_) DropOutputs();
    // One borderless window for each shown window (the layer draws the frames itself).
    for (auto it = outputs_.begin(); it != outputs_.end();) {
        // A window that was hidden, minimised, destroyed or moved off the screen is no longer in
        // the list, and its SDL window goes with it.
        bool keep = std::any_of(shown.begin(), shown.end(),
                                [&](const Shown& w) { return w.hwnd == (*it)->hwnd; });
        if (keep || (*it)->foreign) {
            ++it;
            continue;
        }
        Release(**it);
        it = outputs_.erase(it);
    }
    for (const Shown& w : shown) {
        Output* output = nullptr;
        for (auto& o : outputs_)
            if (o->hwnd == w.hwnd) output = o.get();
        if (!output) {
            user::Window* window = user::Find(w.hwnd);
            // Created hidden and tiny, then placed, then shown, so that it does not flash up at
            // the wrong place.
            SDL_Window* created = SDL_CreateWindow(
                window ? window->title.c_str() : title_.c_str(), primary_.x, primary_.y, 1, 1,
                SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
            if (!created) continue;
            output = MakeOutput(created, w.hwnd, w.rect);
            PlaceDesktopWindow(*output, w.rect);
            SDL_ShowWindow(created);
            SDL_RaiseWindow(created);
            continue;
        }
        PlaceDesktopWindow(*output, w.rect);
    }
}

void SdlDevice::SyncOutputs() {
    const RECT whole{0, 0, screen_.width, screen_.height};
    switch (mode_) {
        case Mode::Foreign:
            for (auto& output : outputs_) {
                if (!EqualRect(&output->source, &whole)) output->redraw = true;
                output->source = whole;
            }
            return;
        case Mode::Windowed:
            // The window waits until the program has a top-level window of its own, so a program
            // that shows nothing opens nothing.
            if (outputs_.empty() && !user::UserState().topLevel.empty()) {
                // The screen at its own size, or smaller to fit the monitor.
                Placement fit = FitPicture(screen_.width, screen_.height, primary_.w * 9 / 10,
                                           primary_.h * 9 / 10);
                // On a 1920x1080 monitor the limit is 1728x972. A 640x480 screen would fit at
                // 1296x972 and so keeps its own size; a 1920x1080 screen shrinks to 1728x972.
                int w = std::min(screen_.width, fit.width),
                    h = std::min(screen_.height, fit.height);
                SDL_Window* window =
                    SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     w, h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
                if (window) MakeOutput(window, nullptr, whole);
            }
            for (auto& output : outputs_) {
                if (!EqualRect(&output->source, &whole)) output->redraw = true;
                output->source = whole;
            }
            return;
        case Mode::Desktop:
            SyncDesktop();
            return;
    }
}

// Brings one window up to date, either through the X11 presenter or by scaling into SDL's window
// surface. The changes are in screen coordinates; an output that none of them touches and that
// needs no redraw is left as it is.
void SdlDevice::DrawOutput(Output& output, const std::vector<RECT>& changes) {
    if (output.presenter) {
        int width = 0, height = 0;
        SDL_GetWindowSizeInPixels(output.window, &width, &height);
        if (width != output.surfaceWidth || height != output.surfaceHeight) {
            output.surfaceWidth = width;
            output.surfaceHeight = height;
            output.redraw = true;
        }
        if (output.black) {
            if (output.redraw) output.presenter->ShowBlack(width, height);
            output.redraw = false;
            return;
        }
        const int sourceWidth = Width(output.source), sourceHeight = Height(output.source);
        if (sourceWidth <= 0 || sourceHeight <= 0) return;
        // Points at the source's top left pixel while rows stay screen_.width apart. A source at
        // (100, 40) on a 640 wide screen starts 40 * 640 + 100 = 25700 pixels in.
        const uint32_t* source = screen_.pixels.data() +
                                 static_cast<size_t>(output.source.top) * screen_.width +
                                 output.source.left;
        output.presenter->Configure(source, sourceWidth, sourceHeight, screen_.width, width,
                                    height);
        // The placement also maps the pointer back onto the screen.
        const Placement& where = output.presenter->Where();
        const Placement& known = output.scaler.Where();
        // Configure rebuilds the tables for all columns and rows, so it is called just when the
        // placement differs.
        if (where.x != known.x || where.y != known.y || where.width != known.width ||
            where.height != known.height)
            output.scaler.Configure(sourceWidth, sourceHeight, where);
        std::vector<RECT> parts;
        for (const RECT& change : changes) {
            RECT part;
            if (!IntersectRect(&part, &change, &output.source)) continue;
            // The presenter was given a pointer to the source's corner, so the parts are counted
            // from there and not from the screen's corner.
            OffsetRect(&part, -output.source.left, -output.source.top);
            parts.push_back(part);
        }
        if (output.redraw || !parts.empty()) output.presenter->Show(parts, output.redraw);
        output.redraw = false;
        return;
    }
    // Fetched anew each time, because SDL replaces the surface when the window changes size and
    // the old pointer is then invalid.
    SDL_Surface* surface = SDL_GetWindowSurface(output.window);
    // redraw stays set on this way out, so a later Present tries the full picture again.
    if (!surface) return;
    if (surface->w != output.surfaceWidth || surface->h != output.surfaceHeight) {
        output.surfaceWidth = surface->w;
        output.surfaceHeight = surface->h;
        output.redraw = true;
    }
    // A changed source comes with redraw set, as does a changed surface, so the scaler's tables
    // fit both before anything is drawn.
    if (output.redraw && !output.black && Width(output.source) > 0 && Height(output.source) > 0)
        output.scaler.Configure(
            Width(output.source), Height(output.source),
            FitPicture(Width(output.source), Height(output.source), surface->w, surface->h));
    std::vector<SDL_Rect> updated;
    std::vector<RECT> areas;
    if (output.redraw) {
        // Clears what an earlier placement left in the bars around the picture.
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        if (!output.black) {
            const Placement& p = output.scaler.Where();
            areas.push_back(RECT{p.x, p.y, p.x + p.width, p.y + p.height});
        }
    } else if (!output.black) {
        for (const RECT& change : changes) {
            RECT part;
            if (!IntersectRect(&part, &change, &output.source)) continue;
            OffsetRect(&part, -output.source.left, -output.source.top);
            // The area is slightly wider than the exact cover. With 640 columns shown on 1440 from
            // x 0, source columns 10 to 20 cover 22.5 to 45 and give 20 to 47, which takes in the
            // mixed pixels at the edges.
            RECT area = output.scaler.TargetArea(part);
            if (!IsRectEmpty(&area)) areas.push_back(area);
        }
    }
    if (!areas.empty()) {
        const uint32_t* source = screen_.pixels.data() +
                                 static_cast<size_t>(output.source.top) * screen_.width +
                                 output.source.left;
        bool locked = SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) == 0;
        if (surface->format->BytesPerPixel == 4) {
            PixelLayout layout;
            layout.redShift = surface->format->Rshift;
            layout.greenShift = surface->format->Gshift;
            layout.blueShift = surface->format->Bshift;
            layout.alphaMask = surface->format->Amask;
            // The pitch is in bytes and the scaler counts in pixels of four bytes.
            for (const RECT& area : areas)
                output.scaler.Draw(source, screen_.width, static_cast<uint32_t*>(surface->pixels),
                                   surface->pitch / 4, area, layout);
        } else {
            // The scratch picture is as large as the surface, so an area has the same coordinates
            // in both. The scaler writes the screen's own layout there and SDL converts it.
            output.scratch.resize(static_cast<size_t>(surface->w) * surface->h);
            for (const RECT& area : areas) {
                output.scaler.Draw(source, screen_.width, output.scratch.data(), surface->w, area,
                                   PixelLayout{});
                uint8_t* target = static_cast<uint8_t*>(surface->pixels) +
                                  static_cast<size_t>(area.top) * surface->pitch +
                                  static_cast<size_t>(area.left) * surface->format->BytesPerPixel;
                // In SDL 2 the RGB888 format takes 32 bits a pixel with the top byte unused, which
                // is the layout the scaler wrote; hence four bytes in the source pitch.
                SDL_ConvertPixels(
                    Width(area), Height(area), SDL_PIXELFORMAT_RGB888,
                    output.scratch.data() + static_cast<size_t>(area.top) * surface->w + area.left,
                    surface->w * 4, surface->format->format, target, surface->pitch);
            }
        }
        if (locked) SDL_UnlockSurface(surface);
    }
    // A full redraw also repainted the bars, which the list of areas does not cover, so the whole
    // surface is sent.
    if (output.redraw) {
        SDL_UpdateWindowSurface(output.window);
    } else if (!areas.empty()) {
        for (const RECT& area : areas)
            updated.push_back(SDL_Rect{area.left, area.top, Width(area), Height(area)});
        SDL_UpdateWindowSurfaceRects(output.window, updated.data(),
                                     static_cast<int>(updated.size()));
    }
    output.redraw = false;
}

// Shows the current state of the screen. The windows are matched first, since that may create
// outputs or set their redraw flags.
void SdlDevice::Present() {
    SyncOutputs();
    const uint64_t now = ClockNowMs();
    if (now - lastSweepMs_ >= kSweepEveryMs) {
        lastSweepMs_ = now;
        // Now and then every tile is looked at, whatever was marked.
        screen_.damage.MarkAll();
    }
    std::vector<RECT> changes;
    // Take clears the marks, so the changes it returns must reach the outputs in this same pass;
    // they are not reported a second time.
    if (screen_.damage.any)
        changes = changes_.Take(screen_.pixels.data(), screen_.width, screen_.height,
                                screen_.damage);
    for (auto& output : outputs_)
        if (output->redraw || !changes.empty()) DrawOutput(*output, changes);
    lastPresentMs_ = now;
}

// ---------------------------------------------------------------------------------------------
// Events

bool SdlDevice::ToScreen(const Output& output, int x, int y, POINT* out) {
    // Turns a point in an output's window into screen coordinates. It returns false before the
    // first drawing has set a placement. The result is not clamped: a point on a bar or another
    // monitor lies outside the screen.
    const Output* target = &output;
    if (output.black) {
        // A further monitor: the point in the primary picture's coordinates, outside it.
        const Output* main = nullptr;
        for (auto& o : outputs_)
            if (!o->black) main = o.get();
        if (!main) return false;
        int ox, oy, mx, my;
        SDL_GetWindowPosition(output.window, &ox, &oy);
        SDL_GetWindowPosition(main->window, &mx, &my);
        // With the picture's window at x 0 and the black one at 1920, a point at 10 in the black
        // window becomes 1930.
        x += ox - mx;
        y += oy - my;
        target = main;
    }
    int windowWidth = 0, windowHeight = 0;
    SDL_GetWindowSize(target->window, &windowWidth, &windowHeight);
    const Placement& p = target->scaler.Where();
    if (windowWidth <= 0 || windowHeight <= 0 || p.width <= 0 || p.height <= 0) return false;
    // Window points to surface pixels (HiDPI), then to screen pixels.
    double px = static_cast<double>(x) * target->surfaceWidth / windowWidth;
    double py = static_cast<double>(y) * target->surfaceHeight / windowHeight;
    // Rounding down matters left of the picture. With 640 columns at 240 to 1680, x 465 gives (465
    // - 240) * 640 / 1440 = 100, while x 239 gives -0.44 and so column -1; cutting off the
    // fraction would make it column 0.
    out->x = target->source.left +
             static_cast<LONG>(std::floor((px - p.x) * Width(target->source) / p.width));
    out->y = target->source.top +
             static_cast<LONG>(std::floor((py - p.y) * Height(target->source) / p.height));
    return true;
}

// Queues a move if the position is new. Handle calls it for clicks too, and CursorMoved sets
// mouse_ beforehand so that the event from its own warp is dropped.
void SdlDevice::Moved(const POINT& p) {
    if (p.x == mouse_.x && p.y == mouse_.y) return;
    mouse_ = p;
    DeviceInput input;
    input.kind = DeviceInput::Kind::MouseMove;
    input.x = p.x;
    input.y = p.y;
    input_.push_back(input);
}

// Works once: later requests neither post the messages again nor extend the deadline, which runs
// from the first one.
void SdlDevice::RequestQuit() {
    if (quitting_) return;
    quitting_ = true;
    quitAtMs_ = ClockNowMs();
    // As at the end of a session: every window is asked to close, then the loop to end.
    std::vector<HWND> tops = user::UserState().topLevel;
    for (HWND top : tops) PostMessageA(top, WM_CLOSE, 0, 0);
    PostQuitMessage(0);
}

// Sorts one SDL event into queued input, window messages or flags for later. It draws nothing
// itself; redraw flags are acted on by the next Present.
void SdlDevice::Handle(const SDL_Event& event) {
    if (event.type == SDL_QUIT) {
        // SDL sends this for a termination signal, and also after the close event of its last
        // window, so it can follow a RequestQuit from below.
        RequestQuit();
        return;
    }
    if (event.type == SDL_WINDOWEVENT) {
        Output* output = OutputOf(event.window.windowID);
        if (!output) return;
        switch (event.window.event) {
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_RESIZED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESTORED:
                output->redraw = true;
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                if (output->foreign) break;
                everFocused_ = true;
                focusLost_ = false;
                // A gain within the grace time cancels the loss and queues nothing. Lost at 1000
                // and regained at 1080, the program notices neither; without a gain by 1150 it
                // gets a Deactivate, and the next gain an Activate.
                if (deactivated_) {
                    deactivated_ = false;
                    DeviceInput input;
                    input.kind = DeviceInput::Kind::Activate;
                    input.hwnd = output->hwnd;
                    input_.push_back(input);
                }
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                if (output->foreign || !everFocused_) break;
                focusLost_ = true;
                focusLostAtMs_ = ClockNowMs();
                break;
            case SDL_WINDOWEVENT_CLOSE:
                // A window with its own SDL window is asked to close by itself. A picture of the
                // whole screen stands for the program, so closing it asks the program to end.
                if (output->hwnd)
                    PostMessageA(output->hwnd, WM_CLOSE, 0, 0);
                else
                    RequestQuit();
                break;
        }
        return;
    }
    if (mode_ == Mode::Foreign) return;  // input belongs to the window's owner
    switch (event.type) {
        case SDL_MOUSEMOTION: {
            Output* output = OutputOf(event.motion.windowID);
            POINT p;
            if (output && ToScreen(*output, event.motion.x, event.motion.y, &p)) Moved(p);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            Output* output = OutputOf(event.button.windowID);
            POINT p;
            // The move goes into the queue ahead of the button, because the button record is
            // filled without a position.
            if (output && ToScreen(*output, event.button.x, event.button.y, &p)) Moved(p);
            int button = event.button.button == SDL_BUTTON_LEFT     ? 0
                         : event.button.button == SDL_BUTTON_RIGHT  ? 1
                         : event.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                    : -1;
            // Other buttons are not passed on, though the move before them is.
            if (button < 0) break;
            DeviceInput input;
            input.kind = DeviceInput::Kind::MouseButton;
            input.button = button;
            input.down = event.type == SDL_MOUSEBUTTONDOWN;
            input_.push_back(input);
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            int vk = sdl_internal::VirtualKeyOf(event.key.keysym);
            // Zero stands for a key without a virtual key code, and it is skipped.
            if (!vk) break;
            DeviceInput input;
            input.kind = DeviceInput::Kind::Key;
            input.key = vk;
            input.down = event.type == SDL_KEYDOWN;
            input_.push_back(input);
            break;
        }
    }
}

// Runs once SDL's queue is empty, so a focus gain in the same batch as the loss has already
// cancelled it. Rest wakes in time for both deadlines.
void SdlDevice::AfterEvents() {
    const uint64_t now = ClockNowMs();
    if (focusLost_ && now - focusLostAtMs_ >= kFocusGraceMs) {
        focusLost_ = false;
        deactivated_ = true;
        DeviceInput input;
        input.kind = DeviceInput::Kind::Deactivate;
        input_.push_back(input);
    }
    if (quitting_ && now - quitAtMs_ >= kQuitDeadlineMs) {
        // _Exit runs no destructors or exit handlers and does not promise to flush the C streams,
        // so buffered output is written first.
        std::fflush(nullptr);
        std::_Exit(0);
    }
}

void SdlDevice::Pump() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) Handle(event);
    AfterEvents();
}

// Sleeps until untilMs or until SDL has an event.
void SdlDevice::Rest(uint64_t untilMs) {
    // The sleep ends at the nearest of several times. With a quit requested at 5000 and now at
    // 5800, the deadline at 5900 beats the longest wait at 6050, so it lasts 100 ms.
    const uint64_t now = ClockNowMs();
    if (focusLost_) untilMs = std::min(untilMs, focusLostAtMs_ + kFocusGraceMs);
    if (quitting_) untilMs = std::min(untilMs, quitAtMs_ + kQuitDeadlineMs);
    // A playing sound brings the caller back within 100 ms, so that Wait can service it again.
    if (sound_.Playing()) untilMs = std::min(untilMs, now + 100);
    untilMs = std::min(untilMs, now + kLongestWaitMs);
    if (untilMs <= now) return;
    // With a null pointer SDL leaves the event in its queue, where the following Pump finds it.
    // The difference is at most kLongestWaitMs, so it fits an int.
    SDL_WaitEventTimeout(nullptr, static_cast<int>(untilMs - now));
}

// Hands out one record in the order of arrival and asks SDL for more when the queue is empty. It
// does not sleep.
bool SdlDevice::PollInput(DeviceInput* out) {
    if (input_.empty()) Pump();
    // A program that keeps polling without waiting still gets its drawing shown, at most once in
    // kPresentWhileBusyMs from here.
    if (screen_.damage.any && ClockNowMs() - lastPresentMs_ >= kPresentWhileBusyMs) Present();
    if (input_.empty()) return false;
    *out = input_.front();
    input_.pop_front();
    return true;
}

// Returns when input is queued or wakeMs has come, leaving the input for PollInput. It loops
// because Rest often ends early, for a deadline, a sound or an event that yields no input.
void SdlDevice::Wait(uint64_t wakeMs) {
    for (;;) {
        Present();
        sound_.Service();
        Pump();
        if (!input_.empty()) return;
        if (wakeMs != kNoWake && ClockNowMs() >= wakeMs) return;
        Rest(wakeMs);
    }
}

// For a program that polls while idle: at most one rest and no loop, so control returns even
// without input. Without a wake time the rest is 10 ms, which keeps the polling from using a whole
// processor core.
void SdlDevice::IdlePeek(uint64_t wakeMs) {
    Present();
    sound_.Service();
    Pump();
    if (!input_.empty()) return;
    const uint64_t now = ClockNowMs();
    Rest(wakeMs == kNoWake ? now + 10 : wakeMs);
    // Collects the event that may have ended the rest, so the caller's next poll finds it.
    Pump();
}

// ---------------------------------------------------------------------------------------------
// Sound, boxes and the cursor

void SdlDevice::PlaySound(const SoundRequest& sound) {
    // A request without data ends the current sound.
    if (!sound.data) {
        sound_.Stop();
        return;
    }
    // No sound device, or a wave SDL cannot read: the sound is skipped.
    sound_.Play(sound.data, sound.size, (sound.flags & SND_LOOP) != 0);
}

// Blocks until the box is answered and returns the id of the chosen button, or 0 if no box was
// shown; the text then goes to stderr.
int SdlDevice::ShowMessageBox(HWND owner, const char* text, const char* caption, UINT type) {
    if (mode_ == Mode::Foreign) {
        // Inside another program's window there is no place for a box of our own.
        std::fprintf(stderr, "%s: %s\n", caption, text);
        return 0;
    }
    // The picture is not updated while the box is open, so what was drawn before it is shown
    // first.
    Present();
    struct Choice {
        int id;
        const char* label;
    };
    std::vector<Choice> choices;
    switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL:
            choices = {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
            break;
        case MB_ABORTRETRYIGNORE:
            choices = {{IDABORT, "Abort"}, {IDRETRY, "Retry"}, {IDIGNORE, "Ignore"}};
            break;
        case MB_YESNOCANCEL:
            choices = {{IDYES, "Yes"}, {IDNO, "No"}, {IDCANCEL, "Cancel"}};
            break;
        case MB_YESNO:
            choices = {{IDYES, "Yes"}, {IDNO, "No"}};
            break;
        case MB_RETRYCANCEL:
            choices = {{IDRETRY, "Retry"}, {IDCANCEL, "Cancel"}};
            break;
        default:
            choices = {{IDOK, "OK"}};
            break;
    }
    // These bits hold the default button's index: MB_DEFBUTTON2 is 0x100 and gives 1, which is No
    // in a Yes/No box. An index past the last button falls back to the first.
    size_t defaultIndex = ((type >> 8) & 0xF);
    if (defaultIndex >= choices.size()) defaultIndex = 0;
    std::vector<SDL_MessageBoxButtonData> buttons;
    for (size_t i = 0; i < choices.size(); ++i) {
        SDL_MessageBoxButtonData button{};
        button.buttonid = choices[i].id;
        button.text = choices[i].label;
        if (i == defaultIndex) button.flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        // Escape answers with Cancel or No, or with the sole button of an OK box. Abort, Retry and
        // Ignore have no such button.
        bool escapes = choices[i].id == IDCANCEL || choices[i].id == IDNO || (choices.size() == 1);
        if (escapes) button.flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        buttons.push_back(button);
    }
    SDL_MessageBoxData data{};
    switch (type & MB_ICONMASK) {
        case MB_ICONHAND:
            data.flags = SDL_MESSAGEBOX_ERROR;
            break;
        case MB_ICONEXCLAMATION:
            data.flags = SDL_MESSAGEBOX_WARNING;
            break;
        default:
            data.flags = SDL_MESSAGEBOX_INFORMATION;
            break;
    }
    // Keeps the order of the list above; SDL would otherwise use the platform's order.
    data.flags |= SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    Output* main = MainOutput();
    data.window = main ? main->window : nullptr;
    data.title = caption;
    data.message = text;
    data.numbuttons = static_cast<int>(buttons.size());
    data.buttons = buttons.data();
    int pressed = 0;
    if (SDL_ShowMessageBox(&data, &pressed) != 0) {
        std::fprintf(stderr, "%s: %s (no box could be shown: %s)\n", caption, text, SDL_GetError());
        return 0;
    }
    // SDL reports -1 when the box was closed without a button, which counts as the default choice.
    if (pressed < 0) pressed = choices[defaultIndex].id;
    return pressed;
}

// The program set the pointer, so the host's pointer follows. This is the reverse of ToScreen,
// from screen pixels to surface pixels to window points.
void SdlDevice::CursorMoved(int x, int y) {
    mouse_ = POINT{x, y};
    Output* main = MainOutput();
    if (mode_ == Mode::Foreign || !main || main->black) return;
    const Placement& p = main->scaler.Where();
    int windowWidth = 0, windowHeight = 0;
    SDL_GetWindowSize(main->window, &windowWidth, &windowHeight);
    // Nothing has been drawn in this window yet, so there is no size to divide by; the position is
    // remembered but the host's pointer stays.
    if (Width(main->source) <= 0 || Height(main->source) <= 0 || main->surfaceWidth <= 0 ||
        main->surfaceHeight <= 0)
        return;
    // Aims at the middle of the pixel so that the way back gives the same one. Column 100 at scale
    // 2.25 and offset 240 goes to 466, and (466 - 240) / 2.25 = 100.4 rounds down to 100.
    double px = p.x + (x - main->source.left + 0.5) * p.width / Width(main->source);
    double py = p.y + (y - main->source.top + 0.5) * p.height / Height(main->source);
    SDL_WarpMouseInWindow(main->window, static_cast<int>(px * windowWidth / main->surfaceWidth),
                          static_cast<int>(py * windowHeight / main->surfaceHeight));
}

void SdlDevice::CursorChanged(HCURSOR cursor, bool visible) {
    // Over a foreign window the pointer is its owner's affair.
    if (mode_ == Mode::Foreign) return;
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

}  // namespace

// Returns a started device, or null with a reason. The reason is copied into a string inside
// Start, before the failed device is destroyed and shuts SDL down; error itself may be null here.
std::unique_ptr<Device> OpenSdlDevice(const SdlDeviceOptions& options, std::string* error) {
    auto device = std::make_unique<SdlDevice>();
    std::string reason;
    if (!device->Start(options, &reason)) {
        if (error) *error = reason.empty() ? "SDL could not open the display" : reason;
        return nullptr;
    }
    return device;
}

}  // namespace platform
