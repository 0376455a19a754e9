// Internal path services of the platform layer: turning Windows or host paths into host paths
// with names matched without case, and the per-user folders behind WINDIR and TEMP.
#pragma once

#include <string>

namespace platform {

// The host path a Windows or host path names. Each component that does not exist exactly is
// matched without regard to case against its folder's entries; components that match nothing
// are kept as written. Relative paths resolve against the current folder of their drive.
// An empty path gives an empty result.
std::string ResolvePath(const char* path);

// The per-user configuration folder, $XDG_CONFIG_HOME/tidesuite or ~/.config/tidesuite,
// created (mode 0700) when it is missing. Empty when it cannot be made.
std::string ConfigFolder();

// The per-user private runtime folder, $XDG_RUNTIME_DIR/tidesuite or /tmp/tidesuite-<uid>,
// created with mode 0700. Empty (and nothing created) when the folder is a symbolic link, is
// owned by another user, or is writable by group or others.
std::string RuntimeFolder();

// Checks that `folder` is a real folder owned by the user and not writable by group or others.
bool IsPrivateFolder(const std::string& folder);

// Checks that an open file is a regular file owned by the user (what a path opened without
// following links must be before its bytes are trusted); its size goes to *size when asked,
// and with `private_`, group or others must not be able to write it either.
bool IsOwnRegularFile(int fd, long long* size = nullptr, bool private_ = false);

// The Windows folder: WINDIR from the host environment if set, else ConfigFolder().
std::string WindowsFolder();
// The temporary folder: TEMP from the host environment if set, else RuntimeFolder().
std::string TempFolder();

// Drives: the current drive (1 = A), switching it (false for a number outside 1 to 26), changing
// the folder (a path with another drive's letter only changes that drive's folder unless
// alsoDrive), and the current folder in the "C:\FOLDER" form.
int CurrentDrive();
bool ChangeDrive(int drive);
bool ChangeFolder(const char* path, bool alsoDrive);
std::string WindowsCwd();

// Copies text and its terminator into buffer as the Windows calls do: the length without the
// terminator when it fits, else the size needed with the terminator (nothing copied).
unsigned long CopyOutText(const std::string& text, char* buffer, unsigned long size);

// Forgets the per-drive current folders (every drive then starts at the host's current folder)
// and makes C the current drive again; for tests.
void ResetDrives();

}  // namespace platform
