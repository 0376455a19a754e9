#include "engine/archive/archive_internal.h"
#include "engine/archive/resource_stream.h"

void ArchiveResetForTests() {
    ChunkResetAll();
    PackResetAll();
    ResourceResetAll();
}
