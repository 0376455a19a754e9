// Shared helpers of the user contract tests: a window class whose procedure records the messages
// it gets, and queue draining. Only the Windows-style interface is used, so the same sources
// build against the system's own headers.
#pragma once

#include <winapi.h>

#include <map>
#include <string>
#include <vector>

namespace contract {

struct Seen {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Everything the recording procedure saw, in order.
std::vector<Seen>& Log();
// The messages of `wanted` in the log (others, such as the system's own extras, are left out).
std::vector<UINT> Filtered(const std::vector<UINT>& wanted);
const Seen* FindSeen(UINT message, HWND hwnd = nullptr);

// A copy of the record that came with the last WM_CREATE.
CREATESTRUCTA& LastCreate();

// Answer of the recording procedure for a message, instead of the default handling.
void Answer(UINT message, LRESULT result);
void ClearAnswers();

LRESULT CALLBACK RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Removes every message waiting for the thread, dispatching none (paint requests are validated).
void Drain();

// Registers a class of the recording procedure under a fresh name and unregisters it (after
// destroying its windows) when it goes away.
class RecordingClass {
  public:
    explicit RecordingClass(UINT style = 0, bool blackBackground = true);
    ~RecordingClass();
    const char* Name() const { return name_.c_str(); }
    HWND Create(DWORD exStyle, DWORD style, int x, int y, int w, int h, HWND parent = nullptr,
                UINT_PTR id = 0, LPVOID param = nullptr);

  private:
    std::string name_;
    std::vector<HWND> windows_;
};

namespace detail {

inline std::map<UINT, LRESULT>& Answers() {
    static std::map<UINT, LRESULT> answers;
    return answers;
}

inline int& ClassNumber() {
    static int n = 0;
    return n;
}

}  // namespace detail

inline std::vector<Seen>& Log() {
    static std::vector<Seen> log;
    return log;
}

inline std::vector<UINT> Filtered(const std::vector<UINT>& wanted) {
    std::vector<UINT> out;
    for (const Seen& s : Log())
        for (UINT w : wanted)
            if (s.message == w) out.push_back(s.message);
    return out;
}

inline const Seen* FindSeen(UINT message, HWND hwnd) {
    for (const Seen& s : Log())
        if (s.message == message && (!hwnd || s.hwnd == hwnd)) return &s;
    return nullptr;
}

inline void Answer(UINT message, LRESULT result) {
    detail::Answers()[message] = result;
}
inline void ClearAnswers() {
    detail::Answers().clear();
}

inline CREATESTRUCTA& LastCreate() {
    static CREATESTRUCTA cs{};
    return cs;
}

inline LRESULT CALLBACK RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Log().push_back(Seen{hwnd, message, wParam, lParam});
    if (message == WM_CREATE && lParam) LastCreate() = *reinterpret_cast<CREATESTRUCTA*>(lParam);
    auto it = detail::Answers().find(message);
    if (it != detail::Answers().end()) return it->second;
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

inline void Drain() {
    MSG msg;
    int guard = 0;
    while (guard++ < 1000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_PAINT) ValidateRect(msg.hwnd, nullptr);
    }
}

inline RecordingClass::RecordingClass(UINT style, bool blackBackground) {
    name_ = "TideContract" + std::to_string(++detail::ClassNumber());
    WNDCLASSA wc{};
    wc.style = style;
    wc.lpfnWndProc = RecordingProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = blackBackground ? static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)) : nullptr;
    wc.lpszClassName = name_.c_str();
    RegisterClassA(&wc);
    Log().clear();
    ClearAnswers();
}

inline RecordingClass::~RecordingClass() {
    ClearAnswers();
    for (HWND h : windows_)
        if (IsWindow(h)) DestroyWindow(h);
    Drain();
    UnregisterClassA(name_.c_str(), GetModuleHandleA(nullptr));
    Log().clear();
}

inline HWND RecordingClass::Create(DWORD exStyle, DWORD style, int x, int y, int w, int h,
                                   HWND parent, UINT_PTR id, LPVOID param) {
    HWND hwnd = CreateWindowExA(exStyle, name_.c_str(), "contract", style, x, y, w, h, parent,
                                reinterpret_cast<HMENU>(id), GetModuleHandleA(nullptr), param);
    if (hwnd) windows_.push_back(hwnd);
    return hwnd;
}

}  // namespace contract
