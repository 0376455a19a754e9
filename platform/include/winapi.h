// The Windows-style programming interface the programs are written against.
// On Windows this is the system's own interface; elsewhere it is our platform layer.
#pragma once

#ifdef _WIN32
#include <windows.h>
#include <mmsystem.h>
#include <shellapi.h>
#include <commctrl.h>
#ifndef RC_INVOKED  // resource scripts take only the constants
#include <direct.h>
#endif
#include "win_crt.h"
// The system's headers name their text-or-wide variants through macros; the programs call none of
// these, and the plain names are the programs' own.
#undef DrawState
#else
#include "win_crt.h"
#include "win_types.h"
#include "win_kernel.h"
#include "win_library.h"
#include "win_user.h"
#include "win_gdi.h"
#include "win_mmsystem.h"
#include "win_shell.h"
#endif
