// Internal controls of the private-profile INI service, for tests.
#pragma once

namespace platform {

// While on, every write of an INI file fails just before the new file would replace the old
// one: the temporary file is written and synced, then removed, and the write reports failure.
// Shows that an interrupted write leaves the old file whole.
void SetIniFailBeforeRename(bool on);

}  // namespace platform
