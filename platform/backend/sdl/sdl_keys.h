// Keys of the SDL device: the Windows virtual-key code of an SDL key.
#pragma once

#include <SDL2/SDL_keyboard.h>

namespace platform::sdl_internal {

// 0 for keys that have no virtual-key code.
int VirtualKeyOf(const SDL_Keysym& key);

}  // namespace platform::sdl_internal
