// The tideplay program.
#include "engine/frame/frame.h"

// The program's exit code is whatever TidePlayMain returns; all four arguments pass unchanged.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine,
                   int showCommand) {
    return TidePlayMain(instance, previousInstance, commandLine, showCommand);
}
