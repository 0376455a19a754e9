// The standard controls inside a dialog: typing into edit fields, combo box lists and their
// selection, trackbar keys and up-down clicks, and a picture of a dialog.
#include <gtest/gtest.h>
#include <winapi.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "fixtures/dialog_ids.h"
#include "platform/headless.h"

namespace hl = platform::headless;

namespace {

// Set on WM_INITDIALOG, so the steps, which run while DialogBoxParamA has not yet returned, can
// reach the controls.
HWND g_dialog = nullptr;
std::vector<std::pair<int, int>> g_notes;  // (id, code) of WM_COMMAND
std::vector<int> g_scrolls;                // codes of WM_HSCROLL / WM_VSCROLL
std::vector<int> g_deltas;                 // UDN_DELTAPOS deltas

// Records what the controls tell their parent. TRUE for WM_INITDIALOG leaves the first focus to
// the dialog manager, which is why a first step can type without setting the focus.
INT_PTR CALLBACK ControlsDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            g_dialog = dialog;
            return TRUE;
        case WM_COMMAND:
            g_notes.push_back({LOWORD(wParam), HIWORD(wParam)});
            // Code 0 is a button click or the Escape key. Notifications with other codes are
            // recorded but do not end the dialog.
            if (LOWORD(wParam) == IDCANCEL && HIWORD(wParam) == 0) EndDialog(dialog, 2);
            return TRUE;
        case WM_HSCROLL:
        case WM_VSCROLL:
            g_scrolls.push_back(LOWORD(wParam));
            return TRUE;
        case WM_NOTIFY: {
            // Every WM_NOTIFY record begins with the same header, so the code is tested before
            // iDelta, which belongs to the up-down record, is read. The FALSE below lets the
            // announced change go ahead.
            const NMUPDOWN* n = reinterpret_cast<const NMUPDOWN*>(lParam);
            if (n->hdr.code == UDN_DELTAPOS) g_deltas.push_back(n->iDelta);
            return FALSE;
        }
    }
    return FALSE;
}

class DialogControlsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        hl::Start({.width = 640, .height = 480});
        g_dialog = nullptr;
        g_notes.clear();
        g_scrolls.clear();
        g_deltas.clear();
    }
    void TearDown() override { hl::Stop(); }

    // Shows the dialog modally and runs the steps inside its message loop. Input injected by one
    // step is handled after that step returns, so its effect is checked in the next one. Three
    // steps run at 20, 40 and 60 ms, Escape follows at 80, and 1080 is passed as the limit of the
    // run.
    void Run(int id, std::vector<std::function<void()>> steps) {
        uint64_t at = 20;
        for (auto& step : steps) {
            hl::After(at, std::move(step));
            at += 20;
        }
        // Escape arrives as IDCANCEL and closes the dialog, so the step lists need no closing step
        // of their own.
        hl::After(at, [] { hl::KeyPress(VK_ESCAPE); });
        hl::ProgramResult run = hl::RunProgram(
            [&] {
                DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id), nullptr,
                                ControlsDialog, 0);
                return 0;
            },
            at + 1000);
        // A dialog that stays open past the limit fails here, even if the checks inside the steps
        // passed.
        EXPECT_EQ(run.reason, hl::EndReason::Returned);
    }
    static std::string Text(int id) {
        char buffer[256];
        GetDlgItemTextA(g_dialog, id, buffer, sizeof buffer);
        return buffer;
    }
    // Counts since SetUp, not since the last step: the notes are not cleared between steps, so a
    // later count includes the earlier ones.
    static int Count(int id, int code) {
        int n = 0;
        for (auto& note : g_notes)
            if (note.first == id && note.second == code) ++n;
        return n;
    }
};

TEST_F(DialogControlsTest, EditFieldsTypeMaskConvertAndLimit) {
    Run(IDD_FORM,
        {[] { hl::TypeText("hello wor"); },
         [] {
             EXPECT_EQ(Text(IDC_NAME), "hello wor");
             // Backspace leaves "hello wo", Home and Delete take the "h", and End puts the caret
             // last again, so "ld" makes "ello wold".
             hl::KeyPress(VK_BACK);
             hl::KeyPress(VK_HOME);
             hl::KeyPress(VK_DELETE);
             hl::KeyPress(VK_END);
             hl::TypeText("ld");
         },
         [] {
             EXPECT_EQ(Text(IDC_NAME), "ello wold");
             // Select "wo" and type over it.
             SendDlgItemMessageA(g_dialog, IDC_NAME, EM_SETSEL, 5, 7);
             // The end of a selection is one past its last character: in "ello wold" 5 is the "w"
             // and 7 the "l" after "wo". Typing "W" then replaces both letters and gives "ello
             // Wld".
             DWORD start = 0, end = 0;
             SendDlgItemMessageA(g_dialog, IDC_NAME, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                                 reinterpret_cast<LPARAM>(&end));
             EXPECT_EQ(start, 5u);
             EXPECT_EQ(end, 7u);
             hl::TypeText("W");
         },
         [] {
             EXPECT_EQ(Text(IDC_NAME), "ello Wld");
             hl::KeyPress(VK_TAB);  // to the secret field, its text selected whole
             // The limit must be in place before the next step types. Seven characters are sent,
             // and the last two find the field full.
             SendDlgItemMessageA(g_dialog, IDC_SECRET, EM_LIMITTEXT, 5, 0);
         },
         [] { hl::TypeText("abc1def"); },
         [] {
             // The field turns letters into capitals and leaves the digit alone; "ef" no longer
             // fits. Refused characters cause EN_MAXTEXT but no change, hence five updates and
             // five changes for seven keys.
             EXPECT_EQ(Text(IDC_SECRET), "ABC1D");
             EXPECT_EQ(SendDlgItemMessageA(g_dialog, IDC_SECRET, EM_GETPASSWORDCHAR, 0, 0), '*');
             EXPECT_GE(Count(IDC_SECRET, EN_MAXTEXT), 1);
             EXPECT_EQ(Count(IDC_SECRET, EN_SETFOCUS), 1);
             EXPECT_EQ(Count(IDC_NAME, EN_KILLFOCUS), 1);
             // Every change: EN_UPDATE, then EN_CHANGE.
             EXPECT_EQ(Count(IDC_SECRET, EN_UPDATE), 5);
             EXPECT_EQ(Count(IDC_SECRET, EN_CHANGE), 5);
         }});
}

TEST_F(DialogControlsTest, ComboBoxesSortFindSelectAndDropTheirList) {
    Run(IDD_CONTROLS,
        {[] {
             // Added out of order on purpose: the index checks below need the box to sort by
             // itself, giving Apple 0, banana 1, fig 2, pear 3.
             for (const char* s : {"pear", "Apple", "fig", "banana"})
                 SendDlgItemMessageA(g_dialog, IDC_PICK, CB_ADDSTRING, 0,
                                     reinterpret_cast<LPARAM>(s));
             char text[32];
             const char* sorted[] = {"Apple", "banana", "fig", "pear"};
             for (int i = 0; i < 4; ++i) {
                 SendDlgItemMessageA(g_dialog, IDC_PICK, CB_GETLBTEXT, i,
                                     reinterpret_cast<LPARAM>(text));
                 EXPECT_STREQ(text, sorted[i]);
             }
             // A start of -1 searches from the first entry. "BA" finds "banana", so the prefix is
             // compared without regard to case.
             EXPECT_EQ(SendDlgItemMessageA(g_dialog, IDC_PICK, CB_FINDSTRING, -1,
                                           reinterpret_cast<LPARAM>("BA")),
                       1);
             // "fi" begins "fig", but an exact search needs the whole entry.
             EXPECT_EQ(SendDlgItemMessageA(g_dialog, IDC_PICK, CB_FINDSTRINGEXACT, -1,
                                           reinterpret_cast<LPARAM>("fi")),
                       CB_ERR);
             // A prefix search starting after the last entry wraps to the first.
             EXPECT_EQ(SendDlgItemMessageA(g_dialog, IDC_PICK, CB_FINDSTRING, 3,
                                           reinterpret_cast<LPARAM>("a")),
                       0);
             EXPECT_EQ(SendDlgItemMessageA(g_dialog, IDC_PICK, CB_GETCURSEL, 0, 0), CB_ERR);
             SetFocus(GetDlgItem(g_dialog, IDC_PICK));
             // With nothing selected, the first Down selects entry 0 and the second entry 1. Each
             // sends a CBN_SELCHANGE, although the list stays closed.
             hl::KeyPress(VK_DOWN);
             hl::KeyPress(VK_DOWN);
         },
         [] {
             EXPECT_EQ(SendDlgItemMessageA(g_dialog, IDC_PICK, CB_GETCURSEL, 0, 0), 1);
             EXPECT_EQ(Text(IDC_PICK), "banana");
             EXPECT_EQ(Count(IDC_PICK, CBN_SELCHANGE), 2);
             hl::KeyPress(VK_F4);
         },
         [] {
             EXPECT_TRUE(SendDlgItemMessageA(g_dialog, IDC_PICK, CB_GETDROPPEDSTATE, 0, 0));
             // The open list moves from "banana" (1) to "fig" (2).
             hl::KeyPress(VK_DOWN);
             hl::KeyPress(VK_RETURN);  // takes the entry; the dialog does not end
         },
         [] {
             EXPECT_TRUE(IsWindow(g_dialog));
             EXPECT_FALSE(SendDlgItemMessageA(g_dialog, IDC_PICK, CB_GETDROPPEDSTATE, 0, 0));
             EXPECT_EQ(Text(IDC_PICK), "fig");
             // Removing "Apple" returns the three entries left. The selection stays on "fig",
             // whose index drops from 2 to 1.
             EXPECT_EQ(SendDlgItemMessageA(g_dialog, IDC_PICK, CB_DELETESTRING, 0, 0), 3);
             EXPECT_EQ(SendDlgItemMessageA(g_dialog, IDC_PICK, CB_GETCURSEL, 0, 0), 1);
             // Typing into the drop-down box with an edit field.
             SetFocus(GetDlgItem(g_dialog, IDC_LIST));
         },
         [] {
             // A combo box with an edit field passes the focus on to that inner child, so the
             // typed text lands there while the notifications still carry the id of the combo box.
             char cls[32] = "";
             GetClassNameA(GetFocus(), cls, sizeof cls);
             EXPECT_STREQ(cls, "Edit");
             hl::TypeText("hi");
         },
         [] {
             EXPECT_EQ(Text(IDC_LIST), "hi");
             // One pair of notifications for each of the two typed letters.
             EXPECT_EQ(Count(IDC_LIST, CBN_EDITCHANGE), 2);
             EXPECT_EQ(Count(IDC_LIST, CBN_EDITUPDATE), 2);
             SendDlgItemMessageA(g_dialog, IDC_LIST, CB_ADDSTRING, 0,
                                 reinterpret_cast<LPARAM>("zeta"));
             // Down on the closed list selects the added entry and copies it over the typed "hi".
             hl::KeyPress(VK_DOWN);
         },
         [] {
             EXPECT_EQ(Text(IDC_LIST), "zeta");
             EXPECT_EQ(Count(IDC_LIST, CBN_SELCHANGE), 1);
         }});
}

TEST_F(DialogControlsTest, TrackbarKeysAndUpDownClicksTellTheParent) {
    Run(IDD_CONTROLS,
        {[] {
             HWND slider = GetDlgItem(g_dialog, IDC_SLIDER);
             // The low word is the smallest position and the high word the largest.
             SendMessageA(slider, TBM_SETRANGE, TRUE, MAKELONG(5, 50));
             SendMessageA(slider, TBM_SETTICFREQ, 5, 0);
             SendMessageA(slider, TBM_SETPOS, TRUE, 60);
             EXPECT_EQ(SendMessageA(slider, TBM_GETPOS, 0, 0), 50);  // kept in the range
             // A start away from both ends lets each key below move the slider: 21, 20, 19, then
             // 50 for End.
             SendMessageA(slider, TBM_SETPOS, TRUE, 20);
             // The group box's mnemonic moves the focus on to the trackbar.
             hl::KeyDown(VK_MENU);
             hl::KeyPress('S');
             hl::KeyUp(VK_MENU);
         },
         [] {
             EXPECT_EQ(GetFocus(), GetDlgItem(g_dialog, IDC_SLIDER));
             hl::KeyPress(VK_RIGHT);
             hl::KeyPress(VK_LEFT);
             hl::KeyPress(VK_LEFT);
             hl::KeyPress(VK_END);
         },
         [] {
             EXPECT_EQ(SendDlgItemMessageA(g_dialog, IDC_SLIDER, TBM_GETPOS, 0, 0), 50);
             // Each key press reports its movement and then TB_ENDTRACK when the key goes up, so
             // four keys give eight codes.
             EXPECT_EQ(g_scrolls,
                       (std::vector<int>{TB_LINEDOWN, TB_ENDTRACK, TB_LINEUP, TB_ENDTRACK,
                                         TB_LINEUP, TB_ENDTRACK, TB_BOTTOM, TB_ENDTRACK}));
             // The up-down control reports through the same scroll messages, so the trackbar's
             // codes must go before its own are compared.
             g_scrolls.clear();
             HWND spin = GetDlgItem(g_dialog, IDC_SPIN);
             EXPECT_EQ(reinterpret_cast<HWND>(SendMessageA(spin, UDM_GETBUDDY, 0, 0)),
                       GetDlgItem(g_dialog, IDC_BUDDY));
             // The start is one below the upper limit. The first click up gives 2300, the second
             // is held there, and the click down returns to 2299. All three are announced by
             // UDN_DELTAPOS, the held one too, hence the deltas 1, 1 and -1.
             SendMessageA(spin, UDM_SETRANGE32, 0, 2300);
             SendMessageA(spin, UDM_SETPOS32, 0, 2299);
             // Setting the position also writes it into the buddy field, with a thousands
             // separator.
             EXPECT_EQ(Text(IDC_BUDDY), "2,299");
             RECT r;
             GetWindowRect(spin, &r);
             hl::MouseMove(r.left + 2, r.top + 2);  // the up half
             hl::Click(hl::Button::Left);
             hl::Click(hl::Button::Left);
             hl::MouseMove(r.left + 2, r.bottom - 2);
             hl::Click(hl::Button::Left);
         },
         [] {
             EXPECT_EQ(Text(IDC_BUDDY), "2,299");
             EXPECT_EQ(g_deltas, (std::vector<int>{1, 1, -1}));
             EXPECT_EQ(g_scrolls,
                       (std::vector<int>{SB_THUMBPOSITION, SB_ENDSCROLL, SB_THUMBPOSITION,
                                         SB_ENDSCROLL, SB_THUMBPOSITION, SB_ENDSCROLL}));
             // The position is in the low word; the high word of UDM_GETPOS tells of an error.
             EXPECT_EQ(LOWORD(SendDlgItemMessageA(g_dialog, IDC_SPIN, UDM_GETPOS, 0, 0)), 2299);
         }});
}

TEST_F(DialogControlsTest, PictureOfAClassicDialog) {
    const char* folder = std::getenv("TIDE_TEST_TMP");
    std::string path = std::string(folder ? folder : "/tmp") + "/dialog_form.png";
    bool written = false;
    Run(IDD_FORM, {[] {
                       // The fields are filled in one step and the screen is captured in the next,
                       // which gives the message loop time to paint the changes.
                       SetDlgItemTextA(g_dialog, IDC_NAME, "Islander");
                       SetDlgItemTextA(g_dialog, IDC_SECRET, "tide");
                       SetDlgItemTextA(g_dialog, IDC_RIGHT, "42");
                       CheckDlgButton(g_dialog, IDC_LOUD, BST_CHECKED);
                       EnableWindow(GetDlgItem(g_dialog, IDC_MANUAL), FALSE);
                   },
                   [&] { written = hl::CaptureScreen(path.c_str()); }});
    // The check is that the capture was written; the pixels are not compared.
    EXPECT_TRUE(written);
}

}  // namespace
