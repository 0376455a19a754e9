// The archive layer's one record, and the reset that returns it to its start.
#include "engine/archive/archive_internal.h"
#include "engine/archive/resource_stream.h"

namespace archive_internal {

ArchiveState Archive;

}  // namespace archive_internal

void ResetArchiveState() {
    using archive_internal::Archive;
    // Packed streams first: they read through the streams closed next.
    archive_internal::ReleasePackStreams();
    archive_internal::ReleaseStreamsAndIndex();
    Archive = archive_internal::ArchiveState{};
}
