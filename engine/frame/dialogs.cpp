// The configuration dialog and the password prompt. Until the dialogs exist, the configuration
// ends at once and the prompt refuses, so input never ends a saver that has a password.
#include "engine/frame/frame.h"

void RunConfigurationDialog() {}

bool PasswordPrompt() {
    return false;
}
