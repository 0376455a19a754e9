// The tidelark program.
#include <winapi.h>

#include "launcher/config_form.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine,
                   int showCommand) {
    // The result of TidelarkMain becomes the exit code of the process.
    return launcher::TidelarkMain(commandLine);
}
