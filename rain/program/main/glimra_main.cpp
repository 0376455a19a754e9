// The glimra program.
#include "rain/program/glimra.h"

// Hands the system's entry call to GlimraMain and returns its exit code.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine,
                   int showCommand) {
    return GlimraMain(instance, previousInstance, commandLine, showCommand);
}
