// The keyboard buffer: (character, scan code) pairs in arrival order and the Ctrl-Break flag.
#include "pc/keyboard.h"
#include "pc/devices.h"
#include "pc/test_hooks.h"

#include <deque>

struct KeyPress {
  uint8_t Character = 0;
  uint8_t ScanCode = 0;
};

// The buffer has no fixed size: keys a front end queues ahead are kept, never dropped.
struct KeyboardRecord {
  std::deque<KeyPress> Keys;
  bool BreakPressed = false;
};
static KeyboardRecord Keyboard;

void KeyboardReset() { Keyboard = KeyboardRecord{}; }
void KeyboardPush(uint8_t character, uint8_t scanCode) { Keyboard.Keys.push_back({character, scanCode}); }
void KeyboardPressBreak() { Keyboard.BreakPressed = true; }
bool KeyboardHasKey() { return !Keyboard.Keys.empty(); }
int KeyboardCount() { return int(Keyboard.Keys.size()); }

bool KeyboardTakeBreak() {
  bool pressed = Keyboard.BreakPressed;
  Keyboard.BreakPressed = false;
  return pressed;
}

bool KeyboardPop(uint8_t& character, uint8_t& scanCode) {
  if (Keyboard.Keys.empty()) return false;
  character = Keyboard.Keys.front().Character;
  scanCode = Keyboard.Keys.front().ScanCode;
  Keyboard.Keys.pop_front();
  return true;
}
