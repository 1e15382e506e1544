// UNBUILT: placeholder bodies so the tree links; the owner replaces this file.
#include "pc/keyboard.h"
void KeyboardReset() {}
void KeyboardPush(uint8_t, uint8_t) {}
void KeyboardPressBreak() {}
bool KeyboardHasKey() { return false; }
bool KeyboardTakeBreak() { return false; }
bool KeyboardPop(uint8_t&, uint8_t&) { return false; }
int KeyboardCount() { return 0; }
