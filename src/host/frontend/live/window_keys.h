// The window's key table, which the page uses as well (its DOM key codes are turned into SDL's
// first), so one table decides every key a person types.
#pragma once
#include <cstdint>
#include "host/script/key_script.h"

// Turns an SDL key code and its modifiers (SDL_Keymod bits) into what the console delivers: true
// with the console's pair (or IsBreak) and its trace name in key, false for a key press the console
// does not deliver.
bool WindowKeyFor(int32_t keycode, uint16_t modifiers, ScriptKey& key);
