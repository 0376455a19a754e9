// The saver run of "/s": the engine and its archive written out of the launcher's resources
// into the temporary folder, the display switched to 640 x 480 at 16 bits per pixel, the engine
// started in saver mode and waited for, then the files removed and the display restored.
#pragma once

namespace launcher {

// The resources the launcher carries and the files they become in the temporary folder, in the
// order they are written.
struct EmbeddedFile {
    const char* resource;
    const char* fileName;
};
inline constexpr EmbeddedFile kEmbeddedFiles[] = {
    {"TidelarkExecutable", "tideplay.exe"},
    {"TidelarkMapFile", "RESOURCE.MAP"},
    {"TidelarkDataFile", "RESOURCE.001"},
};
inline constexpr const char* kMutexName = "TidelarkMutex";

class TDoRunThing {
  public:
    void RunSaver();
};

}  // namespace launcher
