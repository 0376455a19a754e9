// Dialogs made from the templates of fixtures/dialogs.rc, driven by injected keys and clicks on
// the headless device and by the messages the system sends.
#include <gtest/gtest.h>
#include <winapi.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "fixtures/dialog_ids.h"
#include "platform/headless.h"

namespace hl = platform::headless;

namespace {

// One WM_COMMAND as the dialog procedure received it.
struct Command {
    int id;
    int code;
    int focus;  // the control that had the focus
};

// Keeps its value after the dialog ends, so a test can ask whether that window is gone.
HWND g_dialog = nullptr;
std::vector<Command> g_commands;
// The itemState of each WM_DRAWITEM, oldest first, so back() is the look drawn last.
std::vector<UINT> g_drawItems;
// Answer to WM_INITDIALOG. TRUE lets the dialog manager focus the first tab stop; FALSE leaves the
// focus to the procedure.
INT_PTR g_initAnswer = TRUE;

// While false, OK is recorded without ending the dialog, so a test can go on after Enter.
bool g_endOnOk = true;

// Ends with 100 on OK (1), unless told not to, and 200 on Cancel (2); records every command.
INT_PTR CALLBACK RecordingDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            g_dialog = dialog;
            return g_initAnswer;
        case WM_COMMAND:
            // The focus is read before EndDialog is called, since ending the dialog can move it.
            g_commands.push_back({LOWORD(wParam), HIWORD(wParam), GetDlgCtrlID(GetFocus())});
            if (LOWORD(wParam) == IDOK && g_endOnOk) EndDialog(dialog, 100);
            if (LOWORD(wParam) == IDCANCEL) EndDialog(dialog, 200);
            return TRUE;
        case WM_DRAWITEM: {
            const DRAWITEMSTRUCT* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            g_drawItems.push_back(item->itemState);
            // An owner-drawn button paints nothing itself, so the parent has to fill its
            // rectangle.
            FillRect(item->hDC, &item->rcItem, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            return TRUE;
        }
    }
    return FALSE;
}

// The ids of the clicks and keyboard commands (code 0; the edit fields' notifications are left
// out), for comparing.
std::vector<int> CommandIds() {
    // A click's code is 0. Entering an edit field, for instance, records EN_SETFOCUS under the
    // field's id, which would otherwise appear between the clicks.
    std::vector<int> ids;
    for (const Command& c : g_commands)
        if (c.code == 0) ids.push_back(c.id);
    return ids;
}

class DialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        hl::Start({.width = 640, .height = 480});
        g_dialog = nullptr;
        g_commands.clear();
        g_drawItems.clear();
        g_initAnswer = TRUE;
        g_endOnOk = true;
    }
    void TearDown() override { hl::Stop(); }

    // Runs the dialog modally; the steps run one after the other, 20 ms apart, inside its loop.
    INT_PTR Run(int id, std::vector<std::function<void()>> steps, HWND owner = nullptr) {
        // A value none of the tests expects, so a dialog that never returned cannot pass for one
        // that ended with 0.
        INT_PTR result = -7;
        uint64_t at = 20;
        // No closing key is added after the steps: a step must end the dialog itself. With one
        // step at 20 ms, the limit passed to the run is 1040, and a dialog still open then fails
        // the check of the end reason.
        for (auto& step : steps) {
            hl::After(at, std::move(step));
            at += 20;
        }
        hl::ProgramResult run = hl::RunProgram(
            [&] {
                result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id), owner,
                                         RecordingDialog, 0);
                return 0;
            },
            at + 1000);
        EXPECT_EQ(run.reason, hl::EndReason::Returned);
        return result;
    }

    static int FocusId() { return GetDlgCtrlID(GetFocus()); }
    static std::string Text(int id) {
        char buffer[128];
        GetDlgItemTextA(g_dialog, id, buffer, sizeof buffer);
        return buffer;
    }
    // GetWindowRect gives screen coordinates, which is what the injected mouse takes. The middle
    // of the control is clicked.
    static void ClickOn(int id) {
        RECT r;
        GetWindowRect(GetDlgItem(g_dialog, id), &r);
        hl::MouseMove((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        hl::Click(hl::Button::Left);
    }
    // Alt is held around the key so that the letter counts as a mnemonic even when the focus is in
    // an edit field, where a plain letter would be typed.
    static void Alt(int key) {
        hl::KeyDown(VK_MENU);
        hl::KeyPress(key);
        hl::KeyUp(VK_MENU);
    }
    static void ShiftTab() {
        hl::KeyDown(VK_SHIFT);
        hl::KeyPress(VK_TAB);
        hl::KeyUp(VK_SHIFT);
    }
};

TEST_F(DialogTest, TemplateMakesTheControlsInOrderInDialogUnits) {
    // A modeless dialog is complete when this call returns, so the test can look at it without a
    // message loop, but must destroy it itself.
    HWND dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_FORM), nullptr,
                                     RecordingDialog, 0);
    ASSERT_NE(dialog, nullptr);
    char text[64];
    GetWindowTextA(dialog, text, sizeof text);
    EXPECT_STREQ(text, "Test form");
    // A template without a font is laid out for the classic system font: four units across are
    // its 8-pixel character width, eight down its 16-pixel height.
    const int baseX = 8, baseY = 16;
    EXPECT_EQ(GetDialogBaseUnits(), MAKELONG(8, 16));
    // A rectangle of exactly one base unit: 4 * 8 / 4 is 8 pixels across and 8 * 16 / 8 is 16
    // down.
    RECT unit{0, 0, 4, 8};
    ASSERT_TRUE(MapDialogRect(dialog, &unit));
    EXPECT_EQ(unit.right, baseX);
    EXPECT_EQ(unit.bottom, baseY);
    auto pixels = [&](RECT r) {
        MapDialogRect(dialog, &r);
        return r;
    };
    RECT client;
    GetClientRect(dialog, &client);
    // 160 by 100 units make 320 by 200 pixels. They are compared with the client area, so the
    // caption and frame come on top of them.
    const RECT size = pixels(RECT{0, 0, 160, 100});
    EXPECT_EQ(client.right, size.right);
    EXPECT_EQ(client.bottom, size.bottom);
    POINT origin{0, 0};
    ClientToScreen(dialog, &origin);
    // An empty rectangle serves to map a single point: (20, 40) becomes (40, 80).
    const RECT place = pixels(RECT{20, 40, 20, 40});
    EXPECT_EQ(origin.x, place.left);  // the template places the client area
    EXPECT_EQ(origin.y, place.top);

    // What a control must look like: styleBits have to be set and absentBits clear. Style bits in
    // neither are not compared, apart from the low four handled below.
    struct Expected {
        int id;
        const char* cls;
        DWORD styleBits;
        DWORD absentBits;
        RECT units;  // in the dialog's client area, in dialog units
    };
    // The order matters: the loop below walks the children in step with this table, and labels
    // that share the id -1 can be told apart by their place alone.
    const Expected expected[] = {
        {-1, "Static", WS_GROUP, WS_TABSTOP, {5, 6, 35, 14}},
        {IDC_NAME, "Edit", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, {40, 4, 120, 16}},
        {-1, "Static", WS_GROUP, 0, {5, 22, 35, 30}},
        {IDC_SECRET, "Edit", ES_PASSWORD | ES_UPPERCASE, 0, {40, 20, 120, 32}},
        {IDC_LOUD, "Button", BS_AUTOCHECKBOX | WS_TABSTOP, 0, {5, 40, 65, 50}},
        {IDC_MANUAL, "Button", BS_CHECKBOX | WS_TABSTOP, 0, {70, 40, 130, 50}},
        {-1, "Button", BS_GROUPBOX, WS_TABSTOP, {5, 52, 155, 76}},
        {IDC_RIGHT, "Edit", ES_RIGHT, WS_TABSTOP, {10, 60, 70, 72}},
        {IDC_ARROW_UP, "Button", BS_OWNERDRAW | WS_TABSTOP, 0, {80, 60, 90, 71}},
        {IDOK, "Button", BS_DEFPUSHBUTTON | WS_TABSTOP, 0, {20, 80, 60, 94}},
        {IDCANCEL, "Button", BS_PUSHBUTTON | WS_TABSTOP, 0, {70, 80, 110, 94}},
    };
    HWND child = GetWindow(dialog, GW_CHILD);
    for (const Expected& e : expected) {
        ASSERT_NE(child, nullptr) << e.id;
        // Ids have 16 bits in the template, so -1 may come back as 65535; the cast makes it -1
        // again.
        EXPECT_EQ(static_cast<short>(GetDlgCtrlID(child)), e.id);
        char cls[32];
        GetClassNameA(child, cls, sizeof cls);
        EXPECT_STREQ(cls, e.cls) << e.id;
        DWORD style = static_cast<DWORD>(GetWindowLongA(child, GWL_STYLE));
        EXPECT_EQ(style & (WS_CHILD | WS_VISIBLE), static_cast<DWORD>(WS_CHILD | WS_VISIBLE));
        // The low four bits of a button style are a number for its kind, not separate flags, so
        // they are compared whole. Buttons are checked even when it is 0, since that is
        // BS_PUSHBUTTON; for other classes 0 means that nothing is asked.
        if ((e.styleBits & 0xF) != 0 || std::string(e.cls) == "Button") {
            EXPECT_EQ(style & 0xF, e.styleBits & 0xF) << e.id;
        }
        // The remaining bits are flags: those named must be there, and further ones are allowed.
        EXPECT_EQ(style & (e.styleBits & ~0xFu), e.styleBits & ~0xFu) << e.id;
        EXPECT_EQ(style & e.absentBits, 0u) << e.id;
        RECT r;
        GetWindowRect(child, &r);
        POINT tl{r.left, r.top};
        ScreenToClient(dialog, &tl);
        // Positions and sizes each become pixels on their own, as the dialog manager maps them.
        const RECT at = pixels(RECT{e.units.left, e.units.top, e.units.left, e.units.top});
        // For the first label, {5, 6, 35, 14}, the place is (10, 12) and the extent of 30 by 8
        // units is 60 by 16 pixels.
        const RECT extent =
            pixels(RECT{0, 0, e.units.right - e.units.left, e.units.bottom - e.units.top});
        EXPECT_EQ(tl.x, at.left) << e.id;
        EXPECT_EQ(tl.y, at.top) << e.id;
        EXPECT_EQ(r.right - r.left, extent.right) << e.id;
        EXPECT_EQ(r.bottom - r.top, extent.bottom) << e.id;
        child = GetWindow(child, GW_HWNDNEXT);
    }
    // The table has to account for all the children; one more control would show here.
    EXPECT_EQ(child, nullptr);
    // The low word is the id of the default button, and the high word says that there is one.
    EXPECT_EQ(SendMessageA(dialog, DM_GETDEFID, 0, 0), MAKELONG(IDOK, DC_HASDEFID));
    // WM_INITDIALOG answered TRUE: the first tab stop has the focus.
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDC_NAME));
    DestroyWindow(dialog);
}

TEST_F(DialogTest, TabAndShiftTabWalkTheTabStopsInTemplateOrder) {
    std::vector<int> seen;
    auto note = [&] { seen.push_back(FocusId()); };
    // The first note comes before any key and records where the focus starts.
    std::vector<std::function<void()>> steps = {note};
    // The form has seven tab stops, so the seventh Tab wraps round to the first. Each key and its
    // note are separate steps, because the focus moves after the key's step has returned.
    for (int i = 0; i < 7; ++i) {
        steps.push_back([] { hl::KeyPress(VK_TAB); });
        steps.push_back(note);
    }
    steps.push_back(ShiftTab);
    steps.push_back(note);
    steps.push_back(ShiftTab);
    steps.push_back(note);
    steps.push_back([] { hl::KeyPress(VK_ESCAPE); });
    EXPECT_EQ(Run(IDD_FORM, steps), 200);
    // One starting place, seven Tabs and two steps back. IDC_RIGHT is missing because it has no
    // WS_TABSTOP, and Shift+Tab from the first stop wraps to Cancel.
    const std::vector<int> order = {IDC_NAME, IDC_SECRET, IDC_LOUD, IDC_MANUAL, IDC_ARROW_UP,
                                    IDOK,     IDCANCEL,   IDC_NAME, IDCANCEL,   IDOK};
    EXPECT_EQ(seen, order);
}

TEST_F(DialogTest, EnterPressesTheDefaultButtonOrTheFocusedPushButton) {
    // In an edit field Enter is the default button; on Cancel it is Cancel.
    EXPECT_EQ(Run(IDD_FORM, {[] { hl::KeyPress(VK_RETURN); }}), 100);
    EXPECT_EQ(CommandIds(), std::vector<int>{IDOK});
    // Both runs belong to one test and SetUp is not called between them, so the first run's
    // commands are dropped here.
    g_commands.clear();
    EXPECT_EQ(
        Run(IDD_FORM,
            {[] { SetFocus(GetDlgItem(g_dialog, IDCANCEL)); },
             [] {
                 // The focused push button looks the default one meanwhile.
                 EXPECT_EQ(GetWindowLongA(GetDlgItem(g_dialog, IDCANCEL), GWL_STYLE) & BS_TYPEMASK,
                           BS_DEFPUSHBUTTON);
                 // The default look moves with the focus, so OK must have lost it while Cancel has
                 // it; otherwise two buttons would look like the default.
                 EXPECT_EQ(GetWindowLongA(GetDlgItem(g_dialog, IDOK), GWL_STYLE) & BS_TYPEMASK,
                           BS_PUSHBUTTON);
                 hl::KeyPress(VK_RETURN);
             }}),
        200);
}

TEST_F(DialogTest, WithoutADefaultButtonEnterSendsCommandOneUnlessOnAPushButton) {
    // Enter sends command 1 here, which would otherwise end the dialog before the later steps.
    g_endOnOk = false;
    // Focus on the check box: command 1 with the focus still there; the box stays unchecked.
    // On the push button "OK" (125): its own command.
    INT_PTR result = Run(IDD_ENTER, {[] {
                                         EXPECT_EQ(FocusId(), IDC_LOUD);
                                         hl::KeyPress(VK_RETURN);
                                     },
                                     [] {
                                         // Enter is not a click on the focused check box; Space
                                         // would be.
                                         EXPECT_EQ(IsDlgButtonChecked(g_dialog, IDC_LOUD), 0u);
                                         hl::KeyPress(VK_TAB);
                                     },
                                     [] {
                                         EXPECT_EQ(FocusId(), 125);
                                         hl::KeyPress(VK_RETURN);
                                     },
                                     [] { hl::KeyPress(VK_ESCAPE); }});
    EXPECT_EQ(result, 200);
    // Command 1 is sent although no default button is there to be pressed, then the push button's
    // own id, and last the Cancel of the Escape key.
    EXPECT_EQ(CommandIds(), (std::vector<int>{IDOK, 125, IDCANCEL}));
    for (const Command& c : g_commands)
        if (c.id == IDOK) {
            // The focus recorded with the command shows that Enter did not move it to some button
            // first.
            EXPECT_EQ(c.focus, IDC_LOUD);
        }
}

TEST_F(DialogTest, MnemonicsClickButtonsAndLabelsMoveTheFocusOn) {
    std::vector<std::pair<int, UINT>> states;
    auto note = [&] {
        // Packs both boxes into one number: bit 0 is IDC_LOUD and bit 1 is IDC_MANUAL, so 1 means
        // that the first alone is checked and 3 would mean both.
        states.push_back({FocusId(), IsDlgButtonChecked(g_dialog, IDC_LOUD) |
                                         (IsDlgButtonChecked(g_dialog, IDC_MANUAL) << 1)});
    };
    EXPECT_EQ(Run(IDD_FORM, {
                                [] { Alt('L'); },            // the automatic box toggles
                                note,                        //
                                [] { hl::KeyPress('M'); },   // plain letter: focus is on a button
                                note,                        //
                                [] { Alt('E'); },            // label: focus to the field after it
                                note,                        //
                                [] { hl::TypeText("ml"); },  // letters in a field are typed
                                note,                        //
                                [] { Alt('C'); },            // Cancel
                            }),
              200);
    ASSERT_EQ(states.size(), 4u);
    EXPECT_EQ(states[0], (std::pair<int, UINT>{IDC_LOUD, 1u}));
    EXPECT_EQ(states[1], (std::pair<int, UINT>{IDC_MANUAL, 1u}));  // not automatic: no check
    // A label cannot take the focus, so its mnemonic goes to the next control that can. The check
    // of the first box stays as it was.
    EXPECT_EQ(states[2], (std::pair<int, UINT>{IDC_SECRET, 1u}));
    // "m" and "l" are the mnemonics of both boxes, yet in the edit field they toggle nothing and
    // leave the focus where it is.
    EXPECT_EQ(states[3], (std::pair<int, UINT>{IDC_SECRET, 1u}));
    // A mnemonic on a button sends its command like a click, even for the box that does not check
    // itself. The label and the typed letters send none.
    EXPECT_EQ(CommandIds(), (std::vector<int>{IDC_LOUD, IDC_MANUAL, IDCANCEL}));
}

TEST_F(DialogTest, ArrowKeysMoveWithinTheGroup) {
    std::vector<int> seen;
    auto note = [&] { seen.push_back(FocusId()); };
    // From IDC_LOUD, Down goes to IDC_MANUAL, Up comes back, and a second Up reaches the edit
    // field before it, which is no tab away but in the same group. The walk ends there because an
    // edit field keeps the arrow keys for its caret.
    Run(IDD_FORM, {[] { SetFocus(GetDlgItem(g_dialog, IDC_LOUD)); }, [] { hl::KeyPress(VK_DOWN); },
                   note, [] { hl::KeyPress(VK_UP); }, note, [] { hl::KeyPress(VK_UP); }, note,
                   [] { hl::KeyPress(VK_ESCAPE); }});
    // The group runs from the "Secret" label (WS_GROUP) to the next label-less group start.
    EXPECT_EQ(seen, (std::vector<int>{IDC_MANUAL, IDC_LOUD, IDC_SECRET}));
}

TEST_F(DialogTest, ClicksToggleCheckBoxesAndOwnerDrawnButtonsAskTheirParent) {
    Run(IDD_FORM, {[] { ClickOn(IDC_LOUD); },
                   [] {
                       EXPECT_EQ(IsDlgButtonChecked(g_dialog, IDC_LOUD), 1u);
                       EXPECT_EQ(FocusId(), IDC_LOUD);
                       // This box is not automatic: the click sends its command, but the check
                       // changes only when the program sets it, as the next step does.
                       ClickOn(IDC_MANUAL);
                   },
                   [] {
                       EXPECT_EQ(IsDlgButtonChecked(g_dialog, IDC_MANUAL), 0u);
                       CheckDlgButton(g_dialog, IDC_MANUAL, BST_CHECKED);
                       EXPECT_EQ(IsDlgButtonChecked(g_dialog, IDC_MANUAL), 1u);
                       // Drops the earlier paintings, so that the next step sees what the mouse
                       // press caused.
                       g_drawItems.clear();
                       RECT r;
                       GetWindowRect(GetDlgItem(g_dialog, IDC_ARROW_UP), &r);
                       hl::MouseMove(r.left + 2, r.top + 2);
                       // The button is pressed in one step and released in the next, so that the
                       // state in between can be seen.
                       hl::MouseDown(hl::Button::Left);
                   },
                   [] {
                       // Drawn pressed and focused while the mouse is down; no click yet.
                       ASSERT_FALSE(g_drawItems.empty());
                       // The mask leaves out other state bits, which do not matter here.
                       EXPECT_EQ(g_drawItems.back() & (ODS_SELECTED | ODS_FOCUS),
                                 static_cast<UINT>(ODS_SELECTED | ODS_FOCUS));
                       // These are the two check box clicks; the owner-drawn button sends its
                       // command on release.
                       EXPECT_EQ(CommandIds().size(), 2u);
                       hl::MouseUp(hl::Button::Left);
                   },
                   [] {
                       // The release repaints the button, so the last recorded state is no longer
                       // the pressed one.
                       EXPECT_EQ(g_drawItems.back() & ODS_SELECTED, 0u);
                       ClickOn(IDCANCEL);
                   }});
    EXPECT_EQ(CommandIds(), (std::vector<int>{IDC_LOUD, IDC_MANUAL, IDC_ARROW_UP, IDCANCEL}));
}

TEST_F(DialogTest, ModalDialogDisablesItsOwnerUntilItEnds) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "DialogOwner";
    RegisterClassA(&wc);
    HWND owner = CreateWindowExA(0, "DialogOwner", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480,
                                 nullptr, nullptr, nullptr, nullptr);
    bool disabledMeanwhile = false, enabledAfter = false, dialogGone = false;
    HWND ownerSeen = nullptr;
    // Scheduled before the program starts but run inside the dialog's loop, where the owner should
    // be disabled. DialogTest::Run is not used because the state right after DialogBoxParamA
    // returns has to be read within the program itself.
    hl::After(20, [&] {
        disabledMeanwhile = !IsWindowEnabled(owner);
        ownerSeen = GetWindow(g_dialog, GW_OWNER);
        // A dialog can be ended from outside its procedure too; 42 becomes the result of
        // DialogBoxParamA.
        EndDialog(g_dialog, 42);
    });
    INT_PTR result = 0;
    hl::RunProgram(
        [&] {
            result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_FORM), owner,
                                     RecordingDialog, 0);
            // Read as soon as the modal call returns: by then the owner must accept input again
            // and the dialog window must be destroyed.
            enabledAfter = IsWindowEnabled(owner) != FALSE;
            dialogGone = !IsWindow(g_dialog);
            return 0;
        },
        1000);
    EXPECT_EQ(result, 42);
    EXPECT_TRUE(disabledMeanwhile);
    EXPECT_EQ(ownerSeen, owner);
    EXPECT_TRUE(enabledAfter);
    EXPECT_TRUE(dialogGone);
}

TEST_F(DialogTest, MissingTemplateFailsWithMinusOne) {
    // No dialog loop starts without a template, so the call returns directly and needs no
    // RunProgram. The modal call reports -1, because 0 could be a dialog's own result.
    EXPECT_EQ(DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(9999), nullptr,
                              RecordingDialog, 0),
              -1);
    // The template is sought by name here and by number above; the modeless call reports failure
    // with a null window.
    EXPECT_EQ(CreateDialogParamA(GetModuleHandleA(nullptr), "NO_SUCH_DIALOG", nullptr,
                                 RecordingDialog, 0),
              nullptr);
}

}  // namespace
