// The engine's dialogs: the configuration dialog with its two self-drawn spin buttons, the
// password prompt, the change-password dialog, and the one-way form of the password that the
// "Password" setting holds.
#pragma once

#include <winapi.h>

#include <cstddef>
#include <cstdint>

#include "engine/frame/arrow_button.h"
#include "engine/frame/password_hash.h"
#include "engine/frame/start_time.h"

// Dialog templates (named resources of tideplay.rc).
inline constexpr const char* kConfigureTemplate = "ScreenSaverConfigure";
inline constexpr const char* kPromptTemplate = "PasswordProtection";
inline constexpr const char* kChangePasswordTemplate = "ChangePassword";

// Controls of the configuration dialog.
inline constexpr int kIdConfigOk = 125;
inline constexpr int kIdConfigCancel = 126;
inline constexpr int kIdArrowUp = 120;
inline constexpr int kIdArrowDown = 121;  // the "Start of day" label has this id too
inline constexpr int kIdBackground = 105;
inline constexpr int kIdAppIcon = 108;
inline constexpr int kIdPasswordBox = 109;
inline constexpr int kIdStartTimeText = 110;
inline constexpr int kIdSounds = 112;
// The prompt's password field.
inline constexpr int kIdPromptField = 301;
// Controls of the change-password dialog.
inline constexpr int kIdOldPassword = 201;
inline constexpr int kIdNewPassword = 202;
inline constexpr int kIdOldLabel = 203;
inline constexpr int kIdNewLabel = 204;
inline constexpr int kIdVerifyPassword = 205;
inline constexpr int kIdVerifyLabel = 206;

// ---------------------------------------------------------------------------------------------
// Configuration dialog

INT_PTR CALLBACK SCREENSAVERCONFIGUREDIALOG(HWND dialog, UINT message, WPARAM wParam,
                                            LPARAM lParam);
// A dialog procedure that no template uses; it answers FALSE to everything.
INT_PTR CALLBACK ADSCONTROLDIALOG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Normalises the value (beeping when it wraps), stores it as "StartTime" and shows it in the
// start-of-day text.
void SetStartTimeText(HWND dialog, int value);

// Paints one spin button from its draw-item record.
void DrawArrowButton(const DRAWITEMSTRUCT* item, bool down);

// ---------------------------------------------------------------------------------------------
// Password dialogs and the stored password

INT_PTR CALLBACK PASSWORDDIALOG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK CHANGEPASSWORDDIALOG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
