// The platform's program entry, called by main() of the platform_main library: it builds the
// Windows-style command line from argv, chooses the device, applies the previous-instance rule
// and calls the program's WinMain.
//
// Environment of the run:
//   TIDE_DEVICE        the device; "headless" (the default and, for now, the only one)
//   TIDE_SCREEN        screen size as WIDTHxHEIGHT (default 640x480)
//   TIDE_HEADLESS_MS   virtual milliseconds to run before a key (space) is pressed (default 5000);
//                      a program that has not ended 10 s of virtual time later is stopped
//   TIDE_CAPTURE       a PNG file: the screen is written there just before the key; when it
//                      cannot be written the run says so and ends with exit code 1 (or the
//                      program's own code, if that is not 0)
#pragma once

#include <string>

namespace platform {

// The Windows command line of the arguments after the program name: joined by blanks, an
// argument with blanks or quotes (or an empty one) in quotes, inner quotes escaped.
std::string BuildCommandLine(int argc, const char* const* argv);

int RunProgramMain(int argc, char** argv);

}  // namespace platform
