// Windows-style kernel services (POSIX build only).
#pragma once

#include "win_types.h"
