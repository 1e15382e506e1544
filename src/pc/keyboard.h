// The keyboard buffer of (character, scan code) pairs and the Ctrl-Break flag.
#pragma once
#include <cstdint>

void KeyboardPush(uint8_t character, uint8_t scanCode);   // character 0: an extended key
void KeyboardPressBreak();
bool KeyboardHasKey();
bool KeyboardTakeBreak();   // true once after each Break press
// Takes the next (character, scan) pair; false when empty.
bool KeyboardPop(uint8_t& character, uint8_t& scanCode);
