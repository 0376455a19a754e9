#include <winapi.h>
#include "engine/archive/chunk_reader.h"
#include "engine/scripts/ttm.h"
#include "local.h"
