// The form framework over the platform's windows and controls.
#include "launcher/forms.h"

#include <algorithm>

namespace forms {
namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr const char* kApplicationClass = "TidelarkApplication";
constexpr const char* kPictureClass = "TidelarkPicture";

HINSTANCE ModuleInstance() {
    return GetModuleHandleA(nullptr);
}

// The negative height asks for the height of the characters and not of the whole cell, so 11 is
// passed as -11. The caller owns the font and must delete it.
HFONT MakeFont(const FontSpec& font) {
    return CreateFontA(-font.height, 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                       ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, font.face.c_str());
}

// Paints a white ground and, over it, the bitmap whose handle the Image constructor stored in the
// window's user data. With no bitmap there, the picture stays plain white.
LRESULT CALLBACK PictureProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT client;
        GetClientRect(hwnd, &client);
        FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        auto bitmap = reinterpret_cast<HBITMAP>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
        if (bitmap) {
            BITMAP info{};
            GetObjectA(bitmap, sizeof info, &info);
            HDC memory = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(memory, bitmap);
            BitBlt(dc, 0, 0, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
            // The old object goes back before the DC is deleted, so that the bitmap, which belongs
            // to the Image, is not left selected in it.
            SelectObject(memory, old);
            DeleteDC(memory);
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    // WM_PAINT fills the whole client area itself, so erasing first would only add flicker.
    if (message == WM_ERASEBKGND) return 1;
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// A class name can be registered once per module, so a second form of the same class reuses the
// first registration, including its icon and window procedure.
void RegisterClassOnce(const char* name, WNDPROC proc, HICON icon) {
    WNDCLASSA existing;
    if (GetClassInfoA(ModuleInstance(), name, &existing)) return;
    WNDCLASSA wc{};
    wc.lpfnWndProc = proc;
    wc.hInstance = ModuleInstance();
    wc.hIcon = icon;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = name;
    RegisterClassA(&wc);
}

LRESULT CALLBACK ApplicationProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

void RunEvent(const std::function<void()>& event) {
    // Calling an empty std::function would throw, so an event without a handler simply does
    // nothing.
    if (!event) return;
    try {
        event();
    } catch (const Exception& error) {
        Application::Instance().ShowException(error);
    }
}

// ---------------------------------------------------------------------------------------------
// Controls

Control::Control(Form& owner, std::string name, const char* windowClass, const char* text,
                 DWORD style, int left, int top, int width, int height, bool tabStop)
    : owner_(owner), name_(std::move(name)), tabStop_(tabStop) {
    // Identifiers count up from 100 in order of creation: the first control gets 100, the second
    // 101. The form finds the sender of a message by window handle, not by this number.
    const int id = static_cast<int>(owner.controls_.size()) + 100;
    hwnd_ = CreateWindowExA(
        0, windowClass, text, WS_CHILD | WS_VISIBLE | (tabStop ? WS_TABSTOP : 0) | style, left, top,
        width, height, owner.Handle(), reinterpret_cast<HMENU>(static_cast<intptr_t>(id)),
        ModuleInstance(), nullptr);
    // The place in this list is the control's place in the tab order, which Form::Show, SelectNext
    // and Mnemonic follow.
    owner.controls_.push_back(this);
    // SetFont is not virtual, so this is Control's own version even for a label; the Label
    // constructor therefore fits the width itself afterwards.
    SetFont(owner.Font());
}

// The owner's list must still exist here. It does for members of a derived form, because they are
// destroyed before the Form base. The window goes before the font it draws with.
Control::~Control() {
    auto& list = owner_.controls_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (hwnd_ && IsWindow(hwnd_)) DestroyWindow(hwnd_);
    if (font_) DeleteObject(font_);
}

// Only the top left corner is converted to client coordinates; the width and height are the same
// in both systems and are added to it.
RECT Control::Bounds() const {
    RECT r{};
    GetWindowRect(hwnd_, &r);
    POINT topLeft{r.left, r.top};
    ScreenToClient(owner_.Handle(), &topLeft);
    return RECT{topLeft.x, topLeft.y, topLeft.x + (r.right - r.left),
                topLeft.y + (r.bottom - r.top)};
}

void Control::SetFont(const FontSpec& font) {
    HFONT made = MakeFont(font);
    SendMessageA(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(made), TRUE);
    // The old font may be deleted only after WM_SETFONT has given the window the new one, since
    // the window draws with it until then.
    if (font_) DeleteObject(font_);
    font_ = made;
}

void Control::SetFocus() {
    ::SetFocus(hwnd_);
}

bool Control::Focused() const {
    return GetFocus() == hwnd_;
}

int Control::TextWidth() const {
    char text[256] = {};
    GetWindowTextA(hwnd_, text, sizeof text);
    std::string shown;
    for (const char* p = text; *p; ++p) {
        // Drops a single '&' and keeps one of a pair: "&Sounds" is measured as "Sounds", "A&&B" as
        // "A&B".
        if (*p == '&' && p[1] != '&') continue;
        shown += *p;
    }
    HDC dc = GetDC(hwnd_);
    // A fresh DC holds the system font, so the control's own font has to be selected or the
    // measured width would be that of another face.
    HGDIOBJ old = font_ ? SelectObject(dc, font_) : nullptr;
    SIZE size{};
    GetTextExtentPoint32A(dc, shown.c_str(), static_cast<int>(shown.size()), &size);
    if (old) SelectObject(dc, old);
    ReleaseDC(hwnd_, dc);
    return size.cx;
}

void Control::FitWidth(int extra, bool mayShrink) {
    RECT r = Bounds();
    int width = TextWidth() + extra;
    // With 19 extra pixels, a text of 60 needs 79, so a check box laid out at 97 stays at 97; a
    // text of 90 needs 109 and widens it.
    if (!mayShrink) width = std::max<int>(width, r.right - r.left);
    SetWindowPos(hwnd_, nullptr, 0, 0, width, r.bottom - r.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

Label::Label(Form& owner, std::string name, int left, int top, int width, int height,
             const std::string& caption)
    : Control(owner, std::move(name), "STATIC", caption.c_str(), SS_LEFTNOWORDWRAP | SS_NOPREFIX,
              left, top, width, height, false) {
    FitWidth(0, true);
}

void Label::SetCaption(const std::string& caption) {
    // A transparent label leaves its old text behind: what lay under it, old size and new, is
    // painted again.
    RECT before = Bounds();
    SetWindowTextA(hwnd_, caption.c_str());
    FitWidth(0, true);
    RECT after = Bounds(), both;
    UnionRect(&both, &before, &after);
    // The form is repainted, not just the label, because the label draws no background of its own.
    // Going from "10:00" to "9:00" also uncovers a strip that no longer belongs to the label.
    RedrawWindow(owner_.Handle(), &both, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// Hides Control::SetFont without overriding it, so the width is fitted only when the call is made
// on a Label, not through a Control reference.
void Label::SetFont(const FontSpec& font) {
    Control::SetFont(font);
    FitWidth(0, true);
}

std::string Label::Caption() const {
    char text[256] = {};
    GetWindowTextA(hwnd_, text, sizeof text);
    return text;
}

UpDown::UpDown(Form& owner, std::string name, int left, int top, int width, int height, int minimum,
               int maximum, int increment, int position)
    : Control(owner, std::move(name), UPDOWN_CLASSA, "", 0, left, top, width, height, true),
      min_(minimum),
      max_(maximum),
      increment_(increment) {
    // The range is set before the position, so that the starting value is not checked against the
    // control's default range.
    SendMessageA(hwnd_, UDM_SETRANGE32, static_cast<WPARAM>(minimum), static_cast<LPARAM>(maximum));
    SetPosition(position);
}

int16_t UpDown::Position() const {
    return static_cast<int16_t>(SendMessageA(hwnd_, UDM_GETPOS32, 0, 0));
}

// Does not call OnClick, unlike CheckBox::SetChecked, so a caller that shows or stores the
// position must do so itself. With a range of 0..2300, 2400 ends up as 2300.
void UpDown::SetPosition(int position) {
    // The position is 16 bits and within the range whatever it is given.
    int kept = std::clamp(position, std::max(min_, -32768), std::min(max_, 32767));
    SendMessageA(hwnd_, UDM_SETPOS32, 0, static_cast<LPARAM>(kept));
}

void UpDown::DeltaPos(NMUPDOWN* notice) {
    // The control steps by one; the form's spinner steps by its increment.
    notice->iDelta *= increment_;
}

// Runs after the control has moved, so Position already gives the new value. The form passes on
// scroll messages without looking at their code, so a handler must cope with being run again at an
// unchanged position.
void UpDown::Scrolled() {
    RunEvent(OnClick);
}

CheckBox::CheckBox(Form& owner, std::string name, int left, int top, int width, int height,
                   const std::string& caption)
    : Control(owner, std::move(name), "BUTTON", caption.c_str(), BS_AUTOCHECKBOX, left, top, width,
              height, true) {
    // The box, the gap after it and a pixel to spare.
    FitWidth(13 + 4 + 2, false);
}

bool CheckBox::Checked() const {
    return SendMessageA(hwnd_, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void CheckBox::SetChecked(bool checked) {
    SendMessageA(hwnd_, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    // BM_SETCHECK sends no click notice, so the event is run by hand, even when the state did not
    // change. A handler that sets its own box would call itself without end.
    RunEvent(OnClick);
}

void CheckBox::Command(UINT code) {
    // An automatic check box has already switched its state when this notice arrives, so the
    // handler reads the new value from Checked.
    if (code == BN_CLICKED) RunEvent(OnClick);
}

Button::Button(Form& owner, std::string name, int left, int top, int width, int height,
               const std::string& caption)
    : Control(owner, std::move(name), "BUTTON", caption.c_str(), BS_PUSHBUTTON, left, top, width,
              height, true) {}

void Button::Command(UINT code) {
    if (code == BN_CLICKED) RunEvent(OnClick);
}

Image::Image(Form& owner, std::string name, int left, int top, int width, int height,
             const char* bitmapResource)
    : Control(owner, std::move(name), kPictureClass, "", 0, left, top, width, height, false) {
    bitmap_ = LoadBitmapA(ModuleInstance(), bitmapResource);
    // Lends the handle to PictureProc; the Image keeps ownership. If the resource can't be loaded
    // the handle is null and only the white ground is painted.
    SetWindowLongPtrA(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(bitmap_));
    InvalidateRect(hwnd_, nullptr, TRUE);
}

Image::~Image() {
    // The window outlives this body, as ~Control destroys it later, so the handle is taken away
    // from PictureProc before the bitmap is deleted.
    if (hwnd_ && IsWindow(hwnd_)) SetWindowLongPtrA(hwnd_, GWLP_USERDATA, 0);
    if (bitmap_) DeleteObject(bitmap_);
}

// ---------------------------------------------------------------------------------------------
// Forms

Form::Form(const char* className, const std::string& caption, int width, int height,
           const char* iconResource)
    : width_(width), height_(height) {
    RegisterClassOnce(className, Proc, LoadIconA(ModuleInstance(), iconResource));
    // The picture and up-down classes must be registered before a derived form's members create
    // windows of them, and those members are built right after this constructor.
    RegisterClassOnce(kPictureClass, PictureProc, nullptr);
    INITCOMMONCONTROLSEX common{sizeof common, ICC_UPDOWN_CLASS | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&common);
    background_ = CreateSolidBrush(kWhite);
    // A fixed frame: a caption with the system menu and the minimise box, no sizing border.
    hwnd_ = CreateWindowExA(0, className, caption.c_str(),
                            WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, CW_USEDEFAULT,
                            CW_USEDEFAULT, width, height, Application::Instance().Handle(), nullptr,
                            ModuleInstance(), nullptr);
    // Messages sent while the window is being created arrive before this pointer is set, and Proc
    // hands them to the default procedure.
    SetWindowLongPtrA(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

Form::~Form() {
    // The controls go first (a derived form's members), then the window.
    if (hwnd_ && IsWindow(hwnd_)) {
        // Detaches the object first, so that the messages DestroyWindow sends no longer reach a
        // form that is being destroyed.
        SetWindowLongPtrA(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
    if (background_) DeleteObject(background_);
}

int Form::Left() const {
    RECT r{};
    GetWindowRect(hwnd_, &r);
    return r.left;
}

int Form::Top() const {
    RECT r{};
    GetWindowRect(hwnd_, &r);
    return r.top;
}

void Form::SetPosition(int left, int top) {
    SetWindowPos(hwnd_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool Form::Visible() const {
    return IsWindowVisible(hwnd_) != FALSE;
}

void Form::Show() {
    // Clearing the flag lets a closed form be shown again, and lets the test after OnShow tell
    // whether the handler closed it.
    closed_ = false;
    RunEvent(OnShow);
    if (closed_ || Application::Instance().Terminated()) return;
    ShowWindow(hwnd_, SW_SHOWNORMAL);
    UpdateWindow(hwnd_);
    // Focus is moved only if it is not already inside the form; it then goes to the first enabled
    // tab stop.
    if (!GetFocus() || !IsChild(hwnd_, GetFocus())) {
        for (Control* c : controls_)
            if (c->TabStop() && IsWindowEnabled(c->Handle())) {
                c->SetFocus();
                break;
            }
    }
}

void Form::Close() {
    // inClose_ stops an OnClose handler that calls Close from recursing, and closed_ keeps OnClose
    // from running twice for one showing.
    if (inClose_ || closed_) return;
    inClose_ = true;
    RunEvent(OnClose);
    closed_ = true;
    inClose_ = false;
    // The window is only hidden; it is destroyed with the form object, which the application
    // releases after the loop ends.
    if (IsWindow(hwnd_)) ShowWindow(hwnd_, SW_HIDE);
    if (Application::Instance().MainForm() == this) Application::Instance().Terminate();
}

void Form::SelectNext(bool forward) {
    std::vector<Control*> stops;
    for (Control* c : controls_)
        if (c->TabStop() && IsWindowVisible(c->Handle()) && IsWindowEnabled(c->Handle()))
            stops.push_back(c);
    // Without this, the remainder below would divide by zero and size() - 1 would wrap around.
    if (stops.empty()) return;
    HWND focus = GetFocus();
    size_t at = stops.size();
    for (size_t i = 0; i < stops.size(); ++i)
        if (stops[i]->Handle() == focus) at = i;
    // If no tab stop has the focus, the walk enters at the first or last one. Otherwise it wraps:
    // with three stops, 2 goes forward to 0, and 0 goes back to (0 + 3 - 1) % 3 = 2. Adding the
    // size first keeps the unsigned index from going below zero.
    size_t next;
    if (at == stops.size())
        next = forward ? 0 : stops.size() - 1;
    else
        next = forward ? (at + 1) % stops.size() : (at + stops.size() - 1) % stops.size();
    stops[next]->SetFocus();
}

bool Form::Mnemonic(char letter) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (Control* c : controls_) {
        if (!c->TabStop() || !IsWindowEnabled(c->Handle())) continue;
        char text[256] = {};
        GetWindowTextA(c->Handle(), text, sizeof text);
        // Requiring a character after the '&' keeps a trailing one from counting as a mark.
        for (const char* p = text; *p && p[1]; ++p) {
            if (*p != '&') continue;
            if (p[1] == '&') {
                ++p;
                continue;
            }
            // Only the first mark in a text counts; if its letter differs, the search moves on to
            // the next control.
            if (lower(p[1]) != lower(letter)) break;
            c->SetFocus();
            // BM_CLICK makes the button notify the form just as a mouse click does, so OnClick
            // runs through Command. An up-down has empty text and so never gets here.
            SendMessageA(c->Handle(), BM_CLICK, 0, 0);
            return true;
        }
    }
    return false;
}

Control* Form::ControlOf(HWND child) const {
    for (Control* c : controls_)
        if (c->Handle() == child) return c;
    return nullptr;
}

LRESULT CALLBACK Form::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* form = reinterpret_cast<Form*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (!form) return DefWindowProcA(hwnd, message, wParam, lParam);
    return form->Handle(message, wParam, lParam);
}

LRESULT Form::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ERASEBKGND: {
            RECT client;
            GetClientRect(hwnd_, &client);
            FillRect(reinterpret_cast<HDC>(wParam), &client, background_);
            return 1;
        }
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN: {
            HDC dc = reinterpret_cast<HDC>(wParam);
            // Labels are transparent: only their text is drawn over what lies under them.
            if (dynamic_cast<Label*>(ControlOf(reinterpret_cast<HWND>(lParam)))) {
                SetBkMode(dc, TRANSPARENT);
                SetTextColor(dc, RGB(0, 0, 0));
                return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
            }
            // Check boxes ask for their colours too; giving them the form's brush makes their
            // ground blend into the white client area.
            SetBkColor(dc, kWhite);
            SetTextColor(dc, RGB(0, 0, 0));
            return reinterpret_cast<LRESULT>(background_);
        }
        case WM_COMMAND:
            if (Control* c = ControlOf(reinterpret_cast<HWND>(lParam))) c->Command(HIWORD(wParam));
            return 0;
        case WM_VSCROLL:
        case WM_HSCROLL:
            if (Control* c = ControlOf(reinterpret_cast<HWND>(lParam))) c->Scrolled();
            return 0;
        case WM_NOTIFY: {
            auto* header = reinterpret_cast<NMHDR*>(lParam);
            if (header && header->code == UDN_DELTAPOS)
                if (Control* c = ControlOf(header->hwndFrom))
                    c->DeltaPos(reinterpret_cast<NMUPDOWN*>(lParam));
            // Returning zero lets the up-down go ahead with the step, using the delta that
            // DeltaPos has just changed.
            return 0;
        }
        case WM_GETMINMAXINFO: {
            // The frame keeps its size: the smallest and largest sizes are both the form's.
            auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
            info->ptMinTrackSize = POINT{width_, height_};
            info->ptMaxTrackSize = POINT{width_, height_};
            return 0;
        }
        case WM_CLOSE:
            // The default procedure would destroy the window behind the object's back; Close runs
            // OnClose and leaves the destruction to ~Form.
            Close();
            return 0;
    }
    return DefWindowProcA(hwnd_, message, wParam, lParam);
}

// ---------------------------------------------------------------------------------------------
// The application

Application& Application::Instance() {
    // Never destroyed: at the end of the process the windows are gone already.
    static Application* application = new Application;
    return *application;
}

void Application::Initialize() {
    // Drops the forms and window of an earlier run, so that Initialize can be called again.
    Release();
    terminated_ = false;
    RegisterClassOnce(kApplicationClass, ApplicationProc, nullptr);
    hwnd_ = CreateWindowExA(0, kApplicationClass, title_.c_str(), WS_POPUP, 0, 0, 0, 0, nullptr,
                            nullptr, ModuleInstance(), nullptr);
}

void Application::SetTitle(const std::string& title) {
    title_ = title;
    if (hwnd_) SetWindowTextA(hwnd_, title.c_str());
}

void Application::Terminate() {
    // Posts a single WM_QUIT however often it is called. The message goes to the calling thread's
    // queue, so the call must come from the thread that runs the loop.
    if (terminated_) return;
    terminated_ = true;
    PostQuitMessage(0);
}

void Application::Dispatch(MSG& msg) {
    // Tab and shift-tab walk the controls of the form that has the focus, in their tab order;
    // Alt and a letter picks the control with that letter marked.
    const bool tab = msg.message == WM_KEYDOWN && msg.wParam == VK_TAB;
    if (tab || msg.message == WM_SYSCHAR) {
        for (auto& form : forms_) {
            // Key messages carry the window with the focus, usually a control, so the form's
            // children are checked as well as the form itself.
            if (msg.hwnd != form->Handle() && !IsChild(form->Handle(), msg.hwnd)) continue;
            if (tab) {
                // GetKeyState is negative while the key is down, so a held shift gives false and
                // walks backwards. The message is then dropped, and the control never sees the
                // Tab.
                form->SelectNext(GetKeyState(VK_SHIFT) >= 0);
                return;
            }
            if (form->Mnemonic(static_cast<char>(msg.wParam))) return;
        }
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
}

void Application::ProcessMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // Peeking has taken WM_QUIT out of the queue, so the flag is all that is left to tell
            // Run to stop.
            terminated_ = true;
            continue;
        }
        Dispatch(msg);
    }
}

void Application::Run() {
    try {
        if (mainForm_ && !terminated_) mainForm_->Show();
        MSG msg;
        // After Terminate, the loop goes on only while WM_QUIT is still waiting, so that
        // GetMessage can remove it. If ProcessMessages has already taken it, the loop ends here,
        // where GetMessage would wait for a message that may never come.
        while (!terminated_ || PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) {
            BOOL got = GetMessageA(&msg, nullptr, 0, 0);
            // Zero means WM_QUIT and -1 an error; in neither case is there a message to dispatch.
            if (got == 0 || got == -1) break;
            Dispatch(msg);
        }
    } catch (...) {
        // Forms and windows are released before the exception goes on to the caller, just as at a
        // normal end.
        Release();
        throw;
    }
    Release();
}

void Application::Release() {
    mainForm_ = nullptr;
    // The forms go before the application window that owns theirs, because destroying the owner
    // first would take their windows away while the objects still exist.
    forms_.clear();
    if (hwnd_ && IsWindow(hwnd_)) DestroyWindow(hwnd_);
    hwnd_ = nullptr;
}

void Application::ShowException(const std::exception& error) {
    MessageBoxA(hwnd_, error.what(), title_.c_str(), MB_OK | MB_ICONSTOP);
}

}  // namespace forms
