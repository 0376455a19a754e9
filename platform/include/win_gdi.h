// Windows-style gdi services (POSIX build only).
#pragma once

#include "win_types.h"
