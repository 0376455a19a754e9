// Internal controls of the registry, for tests.
#pragma once

namespace platform {

// Forgets the keys read and every open handle, as the end of the process would: the next call
// reads the registry file again (so a test sees what a second run of a program would see).
void ForgetRegistry();

// While on, every change fails just before the new registry file would replace the old one:
// the temporary file is written and synced, then removed, and the change reports failure.
void SetRegistryFailBeforeRename(bool on);

}  // namespace platform
