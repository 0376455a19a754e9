// glimra's configuration dialog driven as a user drives it: the template, what it shows from the
// stored settings, when the preview is drawn and what it shows, the Preview button, the message
// list (Add, Remove, the first 16 stored on OK), Cancel, and the font list.
#include "rain/program/config_dialog.h"

#include <gtest/gtest.h>
#include <winapi.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "glimra_test_support.h"
#include "rain/messages.h"
#include "rain/rain_columns.h"
#include "rain/settings_store.h"

namespace {

using namespace glimra_test;

// Text beyond 255 characters is cut by the buffer. A window without text gives an empty string,
// since the buffer starts empty.
std::string Text(HWND hwnd) {
    char text[256] = "";
    GetWindowTextA(hwnd, text, sizeof text);
    return text;
}
// The control is looked up afresh in the dialog open at the moment of the call, so this and the
// helpers built on it belong inside a step, while the dialog runs.
HWND Item(int id) {
    return GetDlgItem(OpenDialog(), id);
}
std::string ItemText(int id) {
    return Text(Item(id));
}
// The message is handled before this returns, so a step can use the result at once. It goes
// straight to the control, without the mouse or keyboard.
LRESULT Send(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return SendMessageA(Item(id), message, wParam, lParam);
}
// The click goes through the simulated mouse at the centre of the control, in screen coordinates.
// Unlike a sent message it reaches the control the way a user's click does, so the control's own
// state and notifications take part.
void ClickItem(int id) {
    RECT r{};
    GetWindowRect(Item(id), &r);
    hl::MouseMove((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    hl::Click(hl::Button::Left);
}
// A click on the edit field of the message box, near its left end.
void ClickMessageField() {
    RECT r{};
    GetWindowRect(Item(kIdMessageBox), &r);
    // The arrow of a drop-down box is at its right end, so a point 10 pixels in from the left
    // lands in the text and gives it the caret for typing.
    hl::MouseMove(r.left + 10, r.top + 5);
    hl::Click(hl::Button::Left);
}
std::vector<std::string> BoxEntries(int id) {
    std::vector<std::string> entries;
    // An error count of -1 leaves the loop unentered and the result empty.
    const int count = static_cast<int>(Send(id, CB_GETCOUNT));
    for (int i = 0; i < count; ++i) {
        char text[256] = "";
        // CB_GETLBTEXT takes no buffer size, so entries read here must be shorter than 256
        // characters.
        Send(id, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        entries.push_back(text);
    }
    return entries;
}
// The stored message list, one text each.
std::vector<std::string> SplitList(const std::string& list) {
    std::vector<std::string> texts;
    size_t at = 0;
    // A NUL ends each text and one more NUL ends the list. For "KEEP\0\0" the first NUL is at 4,
    // "KEEP" is taken, and the NUL at 5 stops the loop. An empty text therefore can't stand inside
    // a list.
    while (at < list.size() && list[at] != '\0') {
        const size_t end = list.find('\0', at);
        texts.push_back(list.substr(at, end - at));
        at = end + 1;
    }
    return texts;
}

// Fixture for tests that act from inside the running dialog. A test hands over a list of steps,
// the last of which closes the dialog, and checks afterwards what the steps noted in captured
// locals. Splitting actions into steps lets the dialog's loop handle the input of one before the
// next looks at the result.
class ConfigDialog : public GlimraTest {
  protected:
    // Runs "glimra /c"; each step runs 60 ms of virtual time after the one before it, from inside
    // the dialog's own loop. The previews drawn are counted.
    hl::ProgramResult RunDialog(std::vector<std::function<void()>> steps) {
        // A preview is counted as a command carrying the Preview button's id sent to the dialog,
        // whether it comes from a click or from the dialog asking itself. The observer is set
        // before the run so that the preview made on opening counts too.
        hl::SetMessageObserver([this](HWND hwnd, UINT message, WPARAM wParam, LPARAM) {
            if (message == WM_COMMAND && LOWORD(wParam) == kIdPreview && hwnd == OpenDialog())
                ++previews_;
        });
        // Times are absolute, so they build on the present virtual time. The first step runs 60 ms
        // after it, which gives the dialog time to open.
        uint64_t at = hl::Now();
        for (auto& step : steps) {
            at += 60;
            hl::At(at, std::move(step));
        }
        // Twenty intervals more than the steps need are allowed for opening and closing. With two
        // steps that is 60 * 22 = 1320.
        const hl::ProgramResult result = Run("/c", 60 * (steps.size() + 20));
        // The observer holds a pointer to this fixture and must not outlive the test.
        hl::SetMessageObserver(nullptr);
        return result;
    }
    // Runs add to this count and nothing in RunDialog resets it, so a test that compares several
    // runs sets it to 0 itself.
    int previews_ = 0;
};

TEST_F(ConfigDialog, TheTemplateHasItsCaptionControlsAndRanges) {
    RunDialog({
        [] {
            HWND dialog = OpenDialog();
            // A failed ASSERT leaves just this lambda, so the next step still cancels the dialog
            // and the run can end.
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(Text(dialog), "Vozurav Glimra Screen Saver v1.0 Configuration");
            const DWORD style = static_cast<DWORD>(GetWindowLongA(dialog, GWL_STYLE));
            // WS_CAPTION is made of two bits, so the masked value is compared with the whole set;
            // a test for non-zero would pass with a part of it.
            EXPECT_EQ(style & (WS_POPUP | WS_CAPTION | WS_SYSMENU),
                      static_cast<DWORD>(WS_POPUP | WS_CAPTION | WS_SYSMENU));
            // Centred on the screen.
            RECT r{};
            GetWindowRect(dialog, &r);
            // Half of the 1024 x 768 screen. One pixel of slack covers the rounding when the
            // dialog's size is odd.
            EXPECT_NEAR((r.left + r.right) / 2, 512, 1);
            EXPECT_NEAR((r.top + r.bottom) / 2, 384, 1);
            struct Control {
                int id;
                const char* className;
                const char* text;
            };
            const Control controls[] = {
                {kIdDecodeSpeed, TRACKBAR_CLASS, ""},
                {kIdDensity, TRACKBAR_CLASS, ""},
                {kIdMessageSpeed, TRACKBAR_CLASS, ""},
                {kIdFontSize, TRACKBAR_CLASS, ""},
                {kIdMessageSpeedGroup, "Button", "&Message Display Speed"},
                {kIdMessageBox, "ComboBox", ""},
                {kIdPreviewBox, "Static", ""},
                {kIdAdd, "Button", "&Add"},
                {kIdRemove, "Button", "&Remove"},
                {kIdPreview, "Button", "&Preview"},
                {kIdRandomize, "Button", "Randomize Messages"},
                {kIdAlwaysPreview, "Button", "Always Preview"},
                {IDOK, "Button", "OK"},
                {IDCANCEL, "Button", "Cancel"},
                {kIdFontName, "ComboBox", "MS Sans Serif"},  // the default face, found listed
                {kIdBold, "Button", "&Bold"},
            };
            for (const Control& c : controls) {
                HWND item = Item(c.id);
                ASSERT_NE(item, nullptr) << c.id;
                char className[64] = "";
                GetClassNameA(item, className, sizeof className);
                EXPECT_STRCASEEQ(className, c.className) << c.id;
                EXPECT_EQ(Text(item), c.text) << c.id;
            }
            // The combo box kinds are numbers in the low two bits: 2 is a drop-down with an edit
            // field, 3 a pure drop-down list. Testing the bit of CBS_DROPDOWN alone would accept
            // both.
            EXPECT_EQ(GetWindowLongA(Item(kIdMessageBox), GWL_STYLE) & 3, CBS_DROPDOWN);
            EXPECT_EQ(GetWindowLongA(Item(kIdFontName), GWL_STYLE) & 3, CBS_DROPDOWNLIST);
            // Sorting by the box fixes which message counts as the first, for the opening preview
            // and for the 16 that are stored.
            EXPECT_TRUE(GetWindowLongA(Item(kIdMessageBox), GWL_STYLE) & CBS_SORT);
            EXPECT_TRUE(GetWindowLongA(Item(kIdPreviewBox), GWL_STYLE) & SS_CENTERIMAGE);
            // The ranges and the stored (here default) settings.
            struct Slider {
                int id, lowest, highest, position;
            };
            for (const Slider& s :
                 {Slider{kIdDecodeSpeed, 1, 10, 5}, Slider{kIdDensity, 5, 50, 32},
                  Slider{kIdMessageSpeed, 50, 500, 150}, Slider{kIdFontSize, 8, 30, 12}}) {
                EXPECT_EQ(Send(s.id, TBM_GETRANGEMIN), s.lowest) << s.id;
                EXPECT_EQ(Send(s.id, TBM_GETRANGEMAX), s.highest) << s.id;
                EXPECT_EQ(Send(s.id, TBM_GETPOS), s.position) << s.id;
            }
            EXPECT_EQ(IsDlgButtonChecked(dialog, kIdAlwaysPreview), BST_CHECKED);
            EXPECT_EQ(IsDlgButtonChecked(dialog, kIdRandomize), BST_UNCHECKED);
            EXPECT_EQ(IsDlgButtonChecked(dialog, kIdBold), BST_CHECKED);
            // Always Preview starts checked, and the button is disabled along with it.
            EXPECT_FALSE(IsWindowEnabled(Item(kIdPreview)));
            CaptureFor("config-dialog");
        },
        [] { ClickItem(IDCANCEL); },
    });
    EXPECT_EQ(OpenDialog(), nullptr);
}

TEST_F(ConfigDialog, TheFirstPreviewShowsTheFirstMessageEvenWithAlwaysPreviewOff) {
    // The flag is read under "Preview".
    StoreNumber("Preview", 0);
    // Stored out of order on purpose: "ALPHA" is second here but first in the sorted box, so the
    // test tells the box's first entry from the first one stored.
    StoreMessages({"ZULU", "ALPHA", "MIKE"});
    int inkPixels = 0, wrongPixels = 0;
    RunDialog({
        [&] {
            // One preview is drawn on opening although the flag is off.
            EXPECT_EQ(previews_, 1);
            EXPECT_EQ(ItemText(kIdMessageBox), "ALPHA");
            EXPECT_EQ(IsDlgButtonChecked(OpenDialog(), kIdAlwaysPreview), BST_UNCHECKED);
            // The template keeps the Preview button disabled until the box is toggled.
            EXPECT_FALSE(IsWindowEnabled(Item(kIdPreview)));
            // The surface shows the mask, one pixel per cell of the whole screen.
            HDC surface = PreviewSurface();
            ASSERT_NE(surface, nullptr);
            for (int x = 0; x < Rain.totalColumns; ++x)
                for (int y = 0; y < Rain.totalRows; ++y) {
                    // The mask is stored column by column, so the cell at column x and row y is at
                    // x * kMaskSize + y.
                    const bool ink = MessageMask.shape[x * kMaskSize + y] == 1;
                    inkPixels += ink;
                    wrongPixels += GetPixel(surface, x, y) != (ink ? RGB(128, 255, 128) : 0);
                }
            // The box shows the surface in its middle.
            RECT box{};
            GetWindowRect(Item(kIdPreviewBox), &box);
            // The surface is expected in the middle of the box, rounded down. A box 100 wide
            // around 73 columns would leave (100 - 73) / 2 = 13 pixels on the left.
            const int left = box.left + (box.right - box.left - Rain.totalColumns) / 2;
            const int top = box.top + (box.bottom - box.top - Rain.totalRows) / 2;
            for (int x = 0; x < Rain.totalColumns; ++x)
                for (int y = 0; y < Rain.totalRows; ++y) {
                    const bool ink = MessageMask.shape[x * kMaskSize + y] == 1;
                    // Red and blue are equal in this green, so the number is the same in either
                    // byte order and matches the RGB value used for the surface.
                    wrongPixels += hl::ScreenPixel(left + x, top + y) != (ink ? 0x80FF80u : 0u);
                }
            CaptureFor("config-first-preview");
        },
        [] { ClickItem(IDCANCEL); },
    });
    // Without a least amount of ink, a blank mask and a black surface would agree and the pixel
    // comparison would prove nothing.
    EXPECT_GT(inkPixels, 30);
    EXPECT_EQ(wrongPixels, 0);
}

TEST_F(ConfigDialog, TypingUpdatesThePreviewOnlyWithAlwaysPreviewAndChoosingAlways) {
    StoreMessages({"ONE", "TWO"});
    int afterOpening = 0, afterTypingOn = 0, afterTypingOff = 0, afterChoosing = 0;
    RunDialog({
        [&] {
            // Taken before the click, so the later difference of 3 also shows that clicking into
            // the field draws nothing.
            afterOpening = previews_;
            ClickMessageField();
        },
        [] { hl::TypeText("abc"); },
        [&] {
            // Read before the box is toggled. The equality checked below therefore covers the
            // toggle, the second click and the two letters: none of them draws.
            afterTypingOn = previews_;
            ClickItem(kIdAlwaysPreview);  // off
        },
        [] { ClickMessageField(); },
        [] { hl::TypeText("de"); },
        [&] {
            afterTypingOff = previews_;
            // Setting the selection by message sends the dialog no notification, so the one extra
            // preview comes from the arrow key, which moves from "ONE" to "TWO".
            Send(kIdMessageBox, CB_SETCURSEL, 0);
            SetFocus(Item(kIdMessageBox));
            hl::KeyPress(VK_DOWN);  // the next message
        },
        [&] {
            afterChoosing = previews_;
            EXPECT_EQ(ItemText(kIdMessageBox), "TWO");
            ClickItem(IDCANCEL);
        },
    });
    EXPECT_EQ(afterOpening, 1);
    EXPECT_EQ(afterTypingOn, afterOpening + 3);
    EXPECT_EQ(afterTypingOff, afterTypingOn);
    EXPECT_EQ(afterChoosing, afterTypingOff + 1);
}

// The button and the flag are followed through on, off and on again, with one use of the button
// while it is enabled.
TEST_F(ConfigDialog, ThePreviewButtonIsEnabledExactlyWhileAlwaysPreviewIsOff) {
    std::vector<bool> enabled;
    std::vector<bool> flag;
    int beforeButton = 0, afterButton = 0;
    RunDialog({
        [&] {
            enabled.push_back(IsWindowEnabled(Item(kIdPreview)));
            ClickItem(kIdAlwaysPreview);
        },
        [&] {
            enabled.push_back(IsWindowEnabled(Item(kIdPreview)));
            // The check box changes the live setting at once, without waiting for OK.
            flag.push_back(RainSettings.alwaysPreview);
            // Taken after the toggle, so the difference of one belongs to the button alone.
            beforeButton = previews_;
            ClickItem(kIdPreview);
        },
        [&] {
            afterButton = previews_;
            ClickItem(kIdAlwaysPreview);
        },
        [&] {
            enabled.push_back(IsWindowEnabled(Item(kIdPreview)));
            flag.push_back(RainSettings.alwaysPreview);
            ClickItem(IDCANCEL);
        },
    });
    EXPECT_EQ(enabled, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(flag, (std::vector<bool>{false, true}));
    EXPECT_EQ(afterButton, beforeButton + 1);
}

TEST_F(ConfigDialog, OnlyTheFontSizeSliderUpdatesThePreviewAndOnlyWithAlwaysPreview) {
    StoreMessages({"SIZE"});
    struct Case {
        int slider;
        bool alwaysPreview;
        // After the opening one: a key press on a slider reports the move and then the end of
        // the move, and each report asks for a preview.
        int previews;
    };
    const Case cases[] = {
        {kIdFontSize, true, 2}, {kIdFontSize, false, 0},    {kIdDecodeSpeed, true, 0},
        {kIdDensity, true, 0},  {kIdMessageSpeed, true, 0},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh screen and default state, so a slider moved or a box
        // unchecked in one case can't affect the next.
        hl::Start({.width = 1024, .height = 768, .programName = "glimra"});
        ResetGlimraState();
        previews_ = 0;
        int moved = -1;
        RunDialog({
            [&c] {
                // Always Preview is on by default, so one click turns it off.
                if (!c.alwaysPreview) ClickItem(kIdAlwaysPreview);
            },
            [&c] {
                SetFocus(Item(c.slider));
                hl::KeyPress(VK_RIGHT);
            },
            [&] {
                // Takes away the preview drawn on opening, which comes whatever the flag says. For
                // the font size slider with the flag on, 3 in all leaves 2.
                moved = previews_ - 1;
                ClickItem(IDCANCEL);
            },
        });
        EXPECT_EQ(moved, c.previews) << c.slider << " " << c.alwaysPreview;
    }
}

TEST_F(ConfigDialog, ThePreviewTakesTheSliderSizeBeforeItIsStored) {
    StoreMessages({"W"});
    int smallInk = 0, bigInk = 0;
    // Counts the pixels in the preview's ink colour. The surface is fetched at each call, so a
    // preview drawn in between is seen.
    auto countInk = [] {
        int ink = 0;
        for (int x = 0; x < Rain.totalColumns; ++x)
            for (int y = 0; y < Rain.totalRows; ++y)
                ink += GetPixel(PreviewSurface(), x, y) == RGB(128, 255, 128);
        return ink;
    };
    RunDialog({
        [&] {
            smallInk = countInk();
            // TBM_SETPOS moves the slider without telling the dialog, so the end of a drag is
            // reported by hand with the slider as its sender.
            Send(kIdFontSize, TBM_SETPOS, TRUE, 24);
            SendMessageA(OpenDialog(), WM_HSCROLL, TB_ENDTRACK,
                         reinterpret_cast<LPARAM>(Item(kIdFontSize)));
        },
        [&] {
            bigInk = countInk();
            // The preview already has the new size while the setting still holds the default.
            EXPECT_EQ(RainSettings.fontSize, 12);
            ClickItem(IDCANCEL);
        },
    });
    EXPECT_GT(smallInk, 0);
    // Going from 12 to 24 points doubles height and width, so about four times the ink is
    // expected. The factor 2 leaves room for the font's own changes of shape.
    EXPECT_GT(bigInk, smallInk * 2);
}

TEST_F(ConfigDialog, OkStoresTheFirstSixteenOfTwentyMessagesInSortedOrder) {
    std::vector<std::string> expected;
    std::vector<std::function<void()>> steps;
    // Added from the last to the first; the box sorts them.
    for (int i = 19; i >= 0; --i) {
        char text[16];
        // Two digits make text order equal number order; without the zero, "CODE 10" would sort
        // before "CODE 2".
        std::snprintf(text, sizeof text, "CODE %02d", i);
        // The text is copied into the step because the array is gone by the time the step runs.
        steps.push_back([text = std::string(text)] {
            SetDlgItemTextA(OpenDialog(), kIdMessageBox, text.c_str());
            ClickItem(kIdAdd);
        });
        // Twenty texts go in, but those numbered 16 to 19 sort last and must be missing from the
        // store.
        if (i < 16) expected.insert(expected.begin(), text);
    }
    std::reverse(expected.begin(), expected.end());
    std::sort(expected.begin(), expected.end());
    steps.push_back([] {
        // The new values differ from the defaults, and these messages notify nobody, so what is
        // stored must come from the controls' positions when OK is pressed.
        Send(kIdDecodeSpeed, TBM_SETPOS, TRUE, 9);
        Send(kIdDensity, TBM_SETPOS, TRUE, 45);
        Send(kIdMessageSpeed, TBM_SETPOS, TRUE, 300);
        Send(kIdFontSize, TBM_SETPOS, TRUE, 20);
        ClickItem(kIdRandomize);
        ClickItem(kIdBold);
    });
    steps.push_back([] { ClickItem(IDOK); });
    const hl::ProgramResult result = RunDialog(steps);
    EXPECT_EQ(result.reason, hl::EndReason::Returned);
    EXPECT_EQ(SplitList(Stored("Messages")), expected);
    // Numbers are stored as four bytes, lowest first, so 300 = 0x12C reads 2c 01 00 00. The length
    // is given because a plain string would end at the first zero byte.
    EXPECT_EQ(Stored("GlimraSpeed"), std::string("\x09\0\0\0", 4));
    EXPECT_EQ(Stored("Density"), std::string("\x2d\0\0\0", 4));
    EXPECT_EQ(Stored("MessageSpeed"), std::string("\x2c\x01\0\0", 4));
    EXPECT_EQ(Stored("FontSize"), std::string("\x14\0\0\0", 4));
    EXPECT_EQ(Stored("Randomize"), std::string("\x01\0\0\0", 4));
    // Bold starts checked, so one click stores 0, while Randomize starts unchecked and stores 1.
    EXPECT_EQ(Stored("FontBold"), std::string("\0\0\0\0", 4));
    EXPECT_EQ(Stored("Previews"), std::string("\x01\0\0\0", 4));
    EXPECT_EQ(RainSettings.messageCount, 16);
}

TEST_F(ConfigDialog, ALongMessageIsCutToSixtyThreeCharactersOnOk) {
    const std::string longText(100, 'L');
    RunDialog({
        [&longText] {
            SetDlgItemTextA(OpenDialog(), kIdMessageBox, longText.c_str());
            ClickItem(kIdAdd);
        },
        [] { ClickItem(IDOK); },
    });
    // The whole text of 100 characters is added in the dialog, and the stored entry has 63.
    EXPECT_EQ(SplitList(Stored("Messages")), std::vector<std::string>{std::string(63, 'L')});
}

TEST_F(ConfigDialog, CancelAndTheCloseBoxStoreNothing) {
    for (bool closeBox : {false, true}) {
        hl::Start({.width = 1024, .height = 768, .programName = "glimra"});
        ResetGlimraState();
        // The registry is emptied so that a value written in an earlier round can't be taken for
        // one written by this round.
        platform::ForgetRegistry();
        StoreMessages({"KEEP"});
        const hl::ProgramResult result = RunDialog({
            [] {
                Send(kIdDecodeSpeed, TBM_SETPOS, TRUE, 2);
                Send(kIdFontSize, TBM_SETPOS, TRUE, 30);
                SetDlgItemTextA(OpenDialog(), kIdMessageBox, "NEW");
                ClickItem(kIdAdd);
            },
            [] {
                ClickItem(kIdRandomize);
                ClickItem(kIdBold);
                ClickItem(kIdAlwaysPreview);
            },
            [closeBox] {
                // Both ways out follow the same changes to sliders, list and check boxes, so each
                // must discard the same edits.
                if (closeBox)
                    SendMessageA(OpenDialog(), WM_CLOSE, 0, 0);
                else
                    ClickItem(IDCANCEL);
            },
        });
        EXPECT_EQ(result.reason, hl::EndReason::Returned) << closeBox;
        EXPECT_EQ(OpenDialog(), nullptr) << closeBox;
        // Exactly what the test stored itself: the text, its NUL and the NUL that ends the list.
        // "NEW" must not appear.
        EXPECT_EQ(Stored("Messages"), std::string("KEEP\0\0", 6)) << closeBox;
        for (const char* name : {"GlimraSpeed", "FontSize", "Randomize", "FontBold", "Previews"})
            EXPECT_EQ(Stored(name), "<missing>") << name << " " << closeBox;
    }
}

TEST_F(ConfigDialog, RemoveDeletesTheSelectedMessageAndWithNoneSelectedOnlySelectsTheFirst) {
    StoreMessages({"A", "B", "C"});
    std::vector<std::string> afterRemove, afterNone;
    // Neither an index nor CB_ERR, so a step that never ran can't look like a result.
    LRESULT selectedAfterNone = -5;
    int previewsBefore = 0, previewsAfter = 0;
    RunDialog({
        [] {
            // Index 1 is "B", as the three texts are already in sorted order.
            Send(kIdMessageBox, CB_SETCURSEL, 1);
            ClickItem(kIdRemove);
        },
        [&] {
            afterRemove = BoxEntries(kIdMessageBox);
            // -1 clears the selection. Remove then has nothing to delete: the list stays, entry 0
            // becomes selected and one preview is drawn.
            Send(kIdMessageBox, CB_SETCURSEL, static_cast<WPARAM>(-1));
            previewsBefore = previews_;
            ClickItem(kIdRemove);
        },
        [&] {
            afterNone = BoxEntries(kIdMessageBox);
            selectedAfterNone = Send(kIdMessageBox, CB_GETCURSEL);
            previewsAfter = previews_;
            ClickItem(IDCANCEL);
        },
    });
    EXPECT_EQ(afterRemove, (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(afterNone, (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(selectedAfterNone, 0);
    EXPECT_EQ(previewsAfter, previewsBefore + 1);
}

TEST_F(ConfigDialog, TheFontListHoldsTheScreenFamiliesAndFindsTheStoredNameByPrefix) {
    std::vector<std::string> faces;
    RunDialog({
        [&faces] {
            faces = BoxEntries(kIdFontName);
            ClickItem(IDCANCEL);
        },
    });
    // The cases below use entries 0 and 1, so the test stops here if the list is shorter.
    ASSERT_GE(faces.size(), 2u);
    EXPECT_TRUE(
        std::is_sorted(faces.begin(), faces.end(), [](const std::string& a, const std::string& b) {
            // Compared without regard to case. Equal neighbours also count as sorted, because the
            // comparison is a strict "less than".
            return lstrcmpiA(a.c_str(), b.c_str()) < 0;
        }));

    struct Case {
        std::string stored;
        // A value from 0 up is the exact index wanted and CB_ERR means nothing may be found. -2
        // asks just for a match by prefix, and -3 for entry 0 unless entry 1 matches too.
        LRESULT selected;
        std::string shown;
    };
    const std::string last = faces.back();
    const Case cases[] = {
        {faces[1], 1, faces[1]},
        // A prefix of the last entry's name finds it (if no earlier entry starts so).
        {last.substr(0, last.size() - 1), -2, last},
        // Only the first entry matches: the search wraps round to it.
        {faces[0], -3, faces[0]},
        {"No Such Face Anywhere", CB_ERR, ""},
    };
    for (const Case& c : cases) {
        hl::Start({.width = 1024, .height = 768, .programName = "glimra"});
        ResetGlimraState();
        platform::ForgetRegistry();
        HKEY key = nullptr;
        RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
        // The size counts the closing NUL, as REG_SZ data should: a name of 5 characters is
        // written as 6 bytes.
        RegSetValueExA(key, "FontName", 0, REG_SZ, reinterpret_cast<const BYTE*>(c.stored.c_str()),
                       static_cast<DWORD>(c.stored.size() + 1));
        RegCloseKey(key);
        LRESULT selected = -9;
        std::string shown;
        RunDialog({
            [&] {
                selected = Send(kIdFontName, CB_GETCURSEL);
                shown = ItemText(kIdFontName);
                ClickItem(IDCANCEL);
            },
        });
        if (c.selected == CB_ERR) {
            EXPECT_EQ(selected, CB_ERR) << c.stored;
        } else {
            // Stops before CB_ERR could be used as an index into the faces below.
            ASSERT_NE(selected, CB_ERR) << c.stored;
            // The entry found is the first one after entry 0 that starts with the name, or
            // entry 0 itself.
            std::string found = faces[static_cast<size_t>(selected)];
            // Just as many characters as the stored name has are compared, so a shortened name
            // matches the full one.
            EXPECT_EQ(lstrcmpiA(found.substr(0, c.stored.size()).c_str(), c.stored.c_str()), 0)
                << c.stored;
            if (c.selected >= 0) {
                EXPECT_EQ(selected, c.selected) << c.stored;
            }
            // The search begins after entry 0, so it would stop at entry 1 if that name began the
            // same way, as "Arial Black" does after "Arial". The list is sorted, so checking the
            // neighbour is enough, and index 0 is demanded just when it doesn't match.
            if (c.selected == -3 && faces.size() > 1 &&
                lstrcmpiA(faces[1].substr(0, c.stored.size()).c_str(), c.stored.c_str()) != 0) {
                EXPECT_EQ(selected, 0) << c.stored;
            }
        }
        // The stored name is kept until the user picks an entry.
        EXPECT_STREQ(RainSettings.fontName, c.stored.c_str());
    }
}

TEST_F(ConfigDialog, ChoosingAFontTakesItsNameAndRedrawsThePreview) {
    StoreMessages({"FONT"});
    std::string chosen;
    int before = 0, after = 0;
    RunDialog({
        [] { SetFocus(Item(kIdFontName)); },
        [&] {
            // Read after the focus has moved, so the one extra preview belongs to the arrow key.
            before = previews_;
            hl::KeyPress(VK_DOWN);
        },
        [&] {
            after = previews_;
            chosen = ItemText(kIdFontName);
            ClickItem(IDCANCEL);
        },
    });
    // Rules out two empty names agreeing in the next check.
    EXPECT_FALSE(chosen.empty());
    // The choice goes into the live settings at once, and it is still there after Cancel.
    EXPECT_EQ(std::string(RainSettings.fontName), chosen);
    EXPECT_EQ(after, before + 1);
}

}  // namespace
