// Calls from the lower engine layers up into the frame. The frame installs the real routines at
// start; until then they do nothing, so the archive and drawing layers also run alone (tools,
// tests).
#pragma once

// Lets pending keyboard or mouse input be handled in the middle of long work.
void InputPump();
void SetInputPumpHook(void (*hook)());
