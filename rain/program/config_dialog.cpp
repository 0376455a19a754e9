// glimra's configuration dialog. It edits the program-wide settings directly; OK stores them.
// A preview is asked for by posting the dialog a command of the Preview button, so that it is
// drawn after the message that asked for it (the box's new text or selection is in place then).
#include "rain/program/config_dialog.h"

#include <cstring>

#include "rain/messages.h"
#include "rain/program/glimra.h"
#include "rain/rain_columns.h"
#include "rain/settings_store.h"

namespace {

// The edit field of the message box holds at most this many characters.
constexpr int kTextBuffer = 256;
constexpr COLORREF kPreviewInk = RGB(128, 255, 128);

// A memory DC and its bitmap that exist only while RunConfigDialog runs. The object the DC held at
// first is kept, because a bitmap cannot be deleted properly while it is still selected into a DC.
struct PreviewSurfaceState {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
};
PreviewSurfaceState g_preview;

// Ties a slider control to the settings field it edits. The member pointer lets InitDialog and
// StoreAndEnd handle all sliders in plain loops, so a new slider needs only a new table row.
struct SliderSetting {
    int id;
    int lowest;
    int highest;
    int tickEvery;
    int RainSettingsRecord::*value;
};
// The bounds serve twice: InitDialog gives them to the controls, and StoreAndEnd checks the
// positions against them before storing.
constexpr SliderSetting kSliders[] = {
    {kIdDecodeSpeed, 1, 10, 1, &RainSettingsRecord::decodeSpeed},
    {kIdDensity, 5, 50, 5, &RainSettingsRecord::density},
    {kIdMessageSpeed, 50, 500, 50, &RainSettingsRecord::messageSpeed},
    {kIdFontSize, 8, 30, 2, &RainSettingsRecord::fontSize},
};

// Packs the id and BN_CLICKED as a real click does, so that ConfigDialogProc splits them again and
// Command reaches its kIdPreview case. Being posted, it also works while the Preview button is
// disabled.
void RequestPreview(HWND dialog) {
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(kIdPreview, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, kIdPreview)));
}

// Copies text into a slot of the given size, cut to fit and always terminated.
void CopyCut(char* slot, size_t slotBytes, const char* text) {
    size_t length = std::strlen(text);
    // Leaves one byte for the terminator: a 64-byte slot takes 63 characters. The slot must have
    // at least one byte, since 0 - 1 would wrap round to a huge size.
    if (length > slotBytes - 1) length = slotBytes - 1;
    std::memcpy(slot, text, length);
    slot[length] = '\0';
}

// The preview surface copied into the box, centred in it.
void ShowPreview(HWND box, HDC boxDc) {
    RECT client{};
    GetClientRect(box, &client);
    // A box 300 pixels wide and a grid of 160 columns give x = 70. When the grid is larger than
    // the box, the offset is negative and the box shows the middle of the preview.
    const int x = (client.right - client.left - Rain.totalColumns) / 2;
    const int y = (client.bottom - client.top - Rain.totalRows) / 2;
    BitBlt(boxDc, x, y, Rain.totalColumns, Rain.totalRows, g_preview.dc, 0, 0, SRCCOPY);
}

// Takes the text and size from the controls, lets RenderMessage fill the shape plane, copies that
// plane to the preview surface and then shows the surface in the box. The canvas from InitDialog
// must exist by then.
void DrawPreview(HWND dialog) {
    Rain.visibleRows = Rain.totalRows;
    Rain.visibleColumns = Rain.totalColumns;
    // The size comes from the slider because RainSettings.fontSize is written only on OK. Face and
    // weight come from RainSettings, which is why their handlers update the settings at once.
    const int size = static_cast<int>(SendDlgItemMessageA(dialog, kIdFontSize, TBM_GETPOS, 0, 0));
    char text[kTextBuffer] = "";
    GetDlgItemTextA(dialog, kIdMessageBox, text, sizeof text);
    ClearShape();
    RenderMessage(text, size);
    for (int x = 0; x < Rain.visibleColumns; ++x)
        for (int y = 0; y < Rain.visibleRows; ++y) {
            // The range test must come before the lookup: a screen may have more than 256 columns
            // or rows, and cells beyond the mask are simply black. Column 2, row 5 is read at 2 *
            // 256 + 5 = 517.
            const bool ink =
                x < kMaskSize && y < kMaskSize && MessageMask.shape[x * kMaskSize + y] == 1;
            // Blank cells are written too, so each preview fully replaces the one before and the
            // surface needs no separate clearing.
            SetPixelV(g_preview.dc, x, y, ink ? kPreviewInk : RGB(0, 0, 0));
        }
    HWND box = GetDlgItem(dialog, kIdPreviewBox);
    HDC boxDc = GetDC(box);
    ShowPreview(box, boxDc);
    ReleaseDC(box, boxDc);
}

int CALLBACK AddFaceName(const LOGFONTA* font, const TEXTMETRICA*, DWORD, LPARAM fontBox) {
    SendMessageA(reinterpret_cast<HWND>(fontBox), CB_ADDSTRING, 0,
                 reinterpret_cast<LPARAM>(font->lfFaceName));
    // A non-zero result keeps the enumeration going; 0 would stop it after the first face.
    return 1;
}

// Fills the controls from RainSettings. The preview it posts is handled only after this function
// has returned, so it finds the sliders and the font box already set, although it is requested
// before them.
void InitDialog(HWND dialog) {
    CreateMessageCanvas();
    // Previews are rendered for the whole screen.
    Rain.visibleColumns = Rain.totalColumns;
    Rain.visibleRows = Rain.totalRows;

    // The second bound keeps the loop inside the message array even if the stored count is too
    // large.
    for (int i = 0; i < RainSettings.messageCount && i < kMaxMessages; ++i)
        SendDlgItemMessageA(dialog, kIdMessageBox, CB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>(RainSettings.messages[i]));
    SendDlgItemMessageA(dialog, kIdMessageBox, CB_SETCURSEL, 0, 0);
    // The first preview is drawn whether or not previews follow every change.
    RequestPreview(dialog);

    // Ranges go in before positions, because a trackbar clamps a position to its current range. A
    // message speed of 500 set first would be cut to the control's default maximum of 100.
    for (const SliderSetting& slider : kSliders) {
        SendDlgItemMessageA(dialog, slider.id, TBM_SETRANGE, TRUE,
                            MAKELPARAM(slider.lowest, slider.highest));
        SendDlgItemMessageA(dialog, slider.id, TBM_SETTICFREQ, slider.tickEvery, 0);
    }
    for (const SliderSetting& slider : kSliders)
        SendDlgItemMessageA(dialog, slider.id, TBM_SETPOS, TRUE, RainSettings.*slider.value);

    CheckDlgButton(dialog, kIdAlwaysPreview,
                   RainSettings.alwaysPreview ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, kIdRandomize, RainSettings.randomize ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, kIdBold, RainSettings.fontBold ? BST_CHECKED : BST_UNCHECKED);

    HWND fontBox = GetDlgItem(dialog, kIdFontName);
    LOGFONTA wanted{};
    // Limits the list to faces that offer the ANSI character set.
    wanted.lfCharSet = ANSI_CHARSET;
    wanted.lfFaceName[0] = '\0';
    wanted.lfPitchAndFamily = 0;
    HDC screen = GetDC(nullptr);
    EnumFontFamiliesExA(screen, &wanted, AddFaceName, reinterpret_cast<LPARAM>(fontBox), 0);
    ReleaseDC(nullptr, screen);
    // A prefix search from after entry 0 round to entry 0; CB_ERR selects nothing.
    const LRESULT found =
        SendMessageA(fontBox, CB_FINDSTRING, 0, reinterpret_cast<LPARAM>(RainSettings.fontName));
    SendMessageA(fontBox, CB_SETCURSEL, static_cast<WPARAM>(found), 0);
}

// Copies the selected face into RainSettings.fontName, where rendering looks for it, and asks for
// a preview. Without a selection the old name stays, but the preview is still requested, which
// also serves changes in the message box.
void TakeFontName(HWND dialog) {
    HWND fontBox = GetDlgItem(dialog, kIdFontName);
    const LRESULT selected = SendMessageA(fontBox, CB_GETCURSEL, 0, 0);
    if (selected != CB_ERR) {
        char name[kTextBuffer] = "";
        // The reported length leaves out the terminator, so it must be below 256 for the text to
        // fit the buffer. CB_ERR is negative and passes this test, but the fetch after it then
        // fails as well.
        if (SendMessageA(fontBox, CB_GETLBTEXTLEN, static_cast<WPARAM>(selected), 0) <
                kTextBuffer &&
            SendMessageA(fontBox, CB_GETLBTEXT, static_cast<WPARAM>(selected),
                         reinterpret_cast<LPARAM>(name)) != CB_ERR)
            CopyCut(RainSettings.fontName, sizeof RainSettings.fontName, name);
    }
    RequestPreview(dialog);
}

bool Checked(HWND dialog, int id) {
    return IsDlgButtonChecked(dialog, id) == BST_CHECKED;
}

// Collects what the dialog has not yet written to RainSettings, the message list and the slider
// values, then saves everything and closes. The check boxes and the font were taken over when they
// changed.
void StoreAndEnd(HWND dialog) {
    HWND messageBox = GetDlgItem(dialog, kIdMessageBox);
    int count = static_cast<int>(SendMessageA(messageBox, CB_GETCOUNT, 0, 0));
    // CB_ERR is negative and counts as an empty list; a list longer than the settings can hold
    // loses its last entries.
    if (count < 0) count = 0;
    if (count > kMaxMessages) count = kMaxMessages;
    for (int i = 0; i < count; ++i) {
        // The buffer starts empty for each entry, so an entry too long to fetch is stored as an
        // empty message and not as a copy of the one before.
        char text[kTextBuffer] = "";
        if (SendMessageA(messageBox, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0) < kTextBuffer)
            SendMessageA(messageBox, CB_GETLBTEXT, static_cast<WPARAM>(i),
                         reinterpret_cast<LPARAM>(text));
        // A slot holds 63 characters; a longer message is cut.
        CopyCut(RainSettings.messages[i], kMessageSlot, text);
    }
    RainSettings.messageCount = count;
    for (const SliderSetting& slider : kSliders) {
        const int position =
            static_cast<int>(SendDlgItemMessageA(dialog, slider.id, TBM_GETPOS, 0, 0));
        // A position outside the slider's range leaves the old setting alone. A missing control
        // answers 0, which is below every lowest value in the table.
        if (position >= slider.lowest && position <= slider.highest)
            RainSettings.*slider.value = position;
    }
    SaveRainSettings();
    EndDialog(dialog, 0);
}

// Looks at the notification code before the control id, so a change in either combo box takes the
// same path. BN_CLICKED is 0 and falls through to the switch on the id.
INT_PTR Command(HWND dialog, int id, int code) {
    if (code == CBN_SELCHANGE) {
        TakeFontName(dialog);
        return TRUE;
    }
    if (code == CBN_EDITCHANGE) {
        if (RainSettings.alwaysPreview) TakeFontName(dialog);
        return TRUE;
    }
    HWND messageBox = GetDlgItem(dialog, kIdMessageBox);
    switch (id) {
        case kIdAlwaysPreview:
            RainSettings.alwaysPreview = Checked(dialog, kIdAlwaysPreview);
            EnableWindow(GetDlgItem(dialog, kIdPreview), !RainSettings.alwaysPreview);
            return TRUE;
        case kIdRandomize:
            RainSettings.randomize = Checked(dialog, kIdRandomize);
            return TRUE;
        case kIdBold:
            RainSettings.fontBold = Checked(dialog, kIdBold);
            if (RainSettings.alwaysPreview) RequestPreview(dialog);
            return TRUE;
        case kIdPreview:
            DrawPreview(dialog);
            return TRUE;
        case kIdAdd: {
            char text[kTextBuffer] = "";
            GetDlgItemTextA(dialog, kIdMessageBox, text, sizeof text);
            SendMessageA(messageBox, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
            RequestPreview(dialog);
            return TRUE;
        }
        case kIdRemove: {
            const LRESULT selected = SendMessageA(messageBox, CB_GETCURSEL, 0, 0);
            if (selected != CB_ERR)
                SendMessageA(messageBox, CB_DELETESTRING, static_cast<WPARAM>(selected), 0);
            // Deleting the selected entry leaves the box without a selection, so the first
            // remaining message is chosen for the preview that follows.
            SendMessageA(messageBox, CB_SETCURSEL, 0, 0);
            RequestPreview(dialog);
            return TRUE;
        }
        case IDOK:
            StoreAndEnd(dialog);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, 0);
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

HDC PreviewSurface() {
    return g_preview.dc;
}

INT_PTR CALLBACK ConfigDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            InitDialog(dialog);
            return 0;
        case WM_COMMAND:
            return Command(dialog, LOWORD(wParam), HIWORD(wParam));
        case WM_HSCROLL:
            // For this message lParam is the handle of the slider that moved. The font size is the
            // only slider value that changes the preview.
            if (GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) == kIdFontSize &&
                RainSettings.alwaysPreview)
                RequestPreview(dialog);
            return TRUE;
        // Arrives when the box is about to be painted. DrawPreview paints straight to the screen,
        // so the surface is copied again here, and the hollow brush keeps the background from
        // being filled over it.
        case WM_CTLCOLORSTATIC: {
            HWND control = reinterpret_cast<HWND>(lParam);
            if (GetDlgCtrlID(control) != kIdPreviewBox || !g_preview.dc) return FALSE;
            ShowPreview(control, reinterpret_cast<HDC>(wParam));
            return reinterpret_cast<INT_PTR>(GetStockObject(NULL_BRUSH));
        }
        case WM_CLOSE:
            EndDialog(dialog, 0);
            return TRUE;
        case WM_DESTROY:
            // Pairs with CreateMessageCanvas in InitDialog and runs however the dialog was ended.
            DestroyMessageCanvas();
            return TRUE;
        default:
            return FALSE;
    }
}

// Builds the preview surface before the dialog, whose handlers draw on it, and takes it down after
// the modal call has returned.
void RunConfigDialog(HWND owner) {
    HDC screen = GetDC(nullptr);
    g_preview.dc = CreateCompatibleDC(screen);
    // Made from the screen DC, not the new memory DC: that one still holds a one-pixel monochrome
    // bitmap, and a bitmap compatible with it would have no colours.
    g_preview.bitmap = CreateCompatibleBitmap(screen, Rain.totalColumns, Rain.totalRows);
    g_preview.previous = SelectObject(g_preview.dc, g_preview.bitmap);
    ReleaseDC(nullptr, screen);

    // The trackbar class must be registered before the dialog is created, or a template that uses
    // it cannot be opened.
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_BAR_CLASSES | ICC_UPDOWN_CLASS;
    InitCommonControlsEx(&controls);

    DialogBoxParamA(Glimra.moduleInstance, MAKEINTRESOURCEA(kConfigDialog), owner, ConfigDialogProc,
                    0);

    // The first object goes back in so that the bitmap is free to be deleted; the reset below
    // makes PreviewSurface return null again.
    SelectObject(g_preview.dc, g_preview.previous);
    DeleteObject(g_preview.bitmap);
    DeleteDC(g_preview.dc);
    g_preview = PreviewSurfaceState{};
}
