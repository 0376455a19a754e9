// The launcher's small form framework: an application object with its message loop, a form with
// show and close events, and the few controls the settings form has (labels, an up-down
// spinner, check boxes, a push button and a picture), each a window of the platform.
//
// Events are plain callbacks. An exception of the general kind (forms::Exception) that leaves
// an event is caught by the framework and shown in a message box captioned with the
// application's title, as the form's user would expect from a program of this kind; other
// exceptions pass on.
#pragma once

#include <winapi.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace forms {

// The general exception kind of the launcher.
class Exception : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct FontSpec {
    std::string face = "MS Sans Serif";
    int height = 11;  // character height in pixels
    bool bold = false;
};

class Form;

class Control {
  public:
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    HWND Handle() const { return hwnd_; }
    const std::string& Name() const { return name_; }
    RECT Bounds() const;  // in the form's client area
    void SetFont(const FontSpec& font);
    bool TabStop() const { return tabStop_; }
    void SetFocus();
    bool Focused() const;

  protected:
    Control(Form& owner, std::string name, const char* windowClass, const char* text, DWORD style,
            int left, int top, int width, int height, bool tabStop);

    // The width of the control's text in its font, without the '&' of a mnemonic.
    int TextWidth() const;
    // Makes the control as wide as its text and `extra` pixels, keeping its left edge; a control
    // that may not shrink only grows.
    void FitWidth(int extra, bool mayShrink);

    // What the form hears of the control: WM_COMMAND codes, up-down steps and notices.
    virtual void Command(UINT code) {}
    virtual void Scrolled() {}
    virtual void DeltaPos(NMUPDOWN* notice) {}
    friend class Form;

    Form& owner_;
    HWND hwnd_ = nullptr;

  private:
    std::string name_;
    bool tabStop_;
    HFONT font_ = nullptr;
};

// A line of text. Like the labels of form designers it sizes itself to its text (its left edge
// stays), so a face wider than the one the form was laid out for never cuts it off.
class Label : public Control {
  public:
    Label(Form& owner, std::string name, int left, int top, int width, int height,
          const std::string& caption);
    void SetCaption(const std::string& caption);
    std::string Caption() const;
    void SetFont(const FontSpec& font);
};

// A vertical pair of arrows stepping a 16-bit signed position by Increment within Min..Max.
class UpDown : public Control {
  public:
    UpDown(Form& owner, std::string name, int left, int top, int width, int height, int minimum,
           int maximum, int increment, int position);
    int16_t Position() const;
    // Kept within Min..Max.
    void SetPosition(int position);
    int Min() const { return min_; }
    int Max() const { return max_; }
    int Increment() const { return increment_; }
    std::function<void()> OnClick;  // after each step of the arrows

  private:
    void Scrolled() override;
    void DeltaPos(NMUPDOWN* notice) override;
    int min_, max_, increment_;
};

// A check box; it grows to show its whole text when the face is wider than the form's layout
// expected.
class CheckBox : public Control {
  public:
    CheckBox(Form& owner, std::string name, int left, int top, int width, int height,
             const std::string& caption);
    bool Checked() const;
    // Sets the box and runs OnClick, as a click would.
    void SetChecked(bool checked);
    std::function<void()> OnClick;

  private:
    void Command(UINT code) override;
};

class Button : public Control {
  public:
    Button(Form& owner, std::string name, int left, int top, int width, int height,
           const std::string& caption);
    std::function<void()> OnClick;

  private:
    void Command(UINT code) override;
};

// A picture from a BITMAP resource of the program, drawn at its top left corner.
class Image : public Control {
  public:
    Image(Form& owner, std::string name, int left, int top, int width, int height,
          const char* bitmapResource);
    ~Image() override;
    HBITMAP Picture() const { return bitmap_; }

  private:
    HBITMAP bitmap_ = nullptr;
};

// A fixed-size top-level form with a white client area, its own icon and font. Its controls
// are created in their tab order.
class Form {
  public:
    // className: the window class (one per form class); outer size in pixels.
    Form(const char* className, const std::string& caption, int width, int height,
         const char* iconResource);
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    HWND Handle() const { return hwnd_; }
    const FontSpec& Font() const { return font_; }
    void SetFont(const FontSpec& font) { font_ = font; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    int Left() const;
    int Top() const;
    void SetPosition(int left, int top);
    bool Visible() const;
    bool Closed() const { return closed_; }

    std::function<void()> OnShow;
    std::function<void()> OnClose;

    // Runs OnShow, then shows the window unless the form was closed or the application was told
    // to end meanwhile.
    void Show();
    // Runs OnClose and hides the form; closing the main form ends the application.
    void Close();

    // The controls in their tab order.
    const std::vector<Control*>& Controls() const { return controls_; }
    // Moves the focus to the next (or previous) control that takes it, in the tab order.
    void SelectNext(bool forward);
    // Alt and a letter: the control whose text marks that letter with '&' takes the focus and
    // is clicked. False when no control has it.
    bool Mnemonic(char letter);

  private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    Control* ControlOf(HWND child) const;
    friend class Control;

    HWND hwnd_ = nullptr;
    FontSpec font_;
    int width_, height_;
    bool closed_ = false;
    bool inClose_ = false;
    std::vector<Control*> controls_;
    HBRUSH background_ = nullptr;
};

// The application object: its hidden window (the owner of what the program starts), its
// title, the main form and the message loop.
class Application {
  public:
    static Application& Instance();

    void Initialize();
    void SetTitle(const std::string& title);
    const std::string& Title() const { return title_; }
    HWND Handle() const { return hwnd_; }

    // The first form made becomes the main form; the application owns it.
    template <typename F>
    F* CreateForm() {
        auto form = std::make_unique<F>();
        F* raw = form.get();
        forms_.push_back(std::move(form));
        if (!mainForm_) mainForm_ = raw;
        return raw;
    }
    Form* MainForm() const { return mainForm_; }

    // Shows the main form and serves messages until the application ends; then releases the
    // forms and the application window.
    void Run();
    // Asks the message loop to end.
    void Terminate();
    bool Terminated() const { return terminated_; }
    // Dispatches every message waiting now, then returns.
    void ProcessMessages();

    // Shows the message of an exception that left an event.
    void ShowException(const std::exception& error);

  private:
    Application() = default;
    void Dispatch(MSG& msg);
    void Release();

    HWND hwnd_ = nullptr;
    std::string title_;
    std::vector<std::unique_ptr<Form>> forms_;
    Form* mainForm_ = nullptr;
    bool terminated_ = false;
};

// Runs an event, showing a general exception that leaves it.
void RunEvent(const std::function<void()>& event);

}  // namespace forms
