// Windows-style user services (POSIX build only).
#pragma once

#include "win_types.h"
