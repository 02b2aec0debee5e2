#pragma once
// SDL's keys as virtual-key codes.

#include <SDL2/SDL_keyboard.h>

#include <cstdint>

// The virtual-key code of a key (VK_... or the letter or digit), 0 for a key without one.
// Letters and digits by what the layout types, the keypad by place, so that its digits stay
// digits whatever Num Lock says.
uint32_t virtual_key_of(const SDL_Keysym& key);
