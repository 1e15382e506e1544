// Keyboard keys of the window turned into what the PC's console delivers: the US layout's
// characters, extended keys as 00h and a scan code, Ctrl-Break (Ctrl+Pause or Ctrl+C).
#include "host/frontend/live/window_keys.h"

#include <SDL.h>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

// Keys with a name in the key script; the Ctrl name is what Ctrl with the key gives (none: the
// console delivers nothing, as the BIOS's plain read drops those extended codes).
struct NamedSdlKey {
  int32_t Keycode;
  const char* Name;
  const char* CtrlName;
};

static const NamedSdlKey NamedSdlKeys[] = {
    {SDLK_SPACE, "Space", nullptr},
    {SDLK_RETURN, "Enter", nullptr},
    {SDLK_KP_ENTER, "Enter", nullptr},
    {SDLK_ESCAPE, "Esc", nullptr},
    {SDLK_BACKSPACE, "Backspace", nullptr},
    {SDLK_TAB, "Tab", nullptr},
    {SDLK_UP, "Up", nullptr},
    {SDLK_DOWN, "Down", nullptr},
    {SDLK_LEFT, "Left", nullptr},
    {SDLK_RIGHT, "Right", nullptr},
    {SDLK_HOME, "Home", "Ctrl-Home"},
    {SDLK_END, "End", "Ctrl-End"},
    {SDLK_PAGEUP, "PgUp", "Ctrl-PgUp"},
    {SDLK_PAGEDOWN, "PgDn", "Ctrl-PgDn"},
    {SDLK_INSERT, "Ins", nullptr},
    {SDLK_DELETE, "Del", nullptr},
    {SDLK_F1, "F1", nullptr},
    {SDLK_F2, "F2", nullptr},
    {SDLK_F3, "F3", nullptr},
    {SDLK_F4, "F4", nullptr},
    {SDLK_F5, "F5", nullptr},
    {SDLK_F6, "F6", nullptr},
    {SDLK_F7, "F7", nullptr},
    {SDLK_F8, "F8", nullptr},
    {SDLK_F9, "F9", nullptr},
    {SDLK_F10, "F10", nullptr},
    {SDLK_F11, "F11", nullptr},
    {SDLK_F12, "F12", nullptr},
};

// The keypad: a character with Num Lock on, a cursor key with it off.
struct KeypadKey {
  int32_t Keycode;
  char Character;
  const char* Name;   // with Num Lock off; null: nothing (the middle key)
  const char* CtrlName;
};

static const KeypadKey KeypadKeys[] = {
    {SDLK_KP_0, '0', "Ins", nullptr},      {SDLK_KP_1, '1', "End", "Ctrl-End"},   {SDLK_KP_2, '2', "Down", nullptr},
    {SDLK_KP_3, '3', "PgDn", "Ctrl-PgDn"}, {SDLK_KP_4, '4', "Left", nullptr},     {SDLK_KP_5, '5', nullptr, nullptr},
    {SDLK_KP_6, '6', "Right", nullptr},    {SDLK_KP_7, '7', "Home", "Ctrl-Home"}, {SDLK_KP_8, '8', "Up", nullptr},
    {SDLK_KP_9, '9', "PgUp", "Ctrl-PgUp"}, {SDLK_KP_PERIOD, '.', "Del", nullptr},
};

// Keypad operators give their character whatever Num Lock says.
static const struct {
  int32_t Keycode;
  char Character;
} KeypadOperators[] = {
    {SDLK_KP_PLUS, '+'},
    {SDLK_KP_MINUS, '-'},
    {SDLK_KP_MULTIPLY, '*'},
    {SDLK_KP_DIVIDE, '/'},
};

// The US layout's shifted characters of the keys that are not letters.
static const char UsPlain[] = "1234567890-=[];'`\\,./";
static const char UsShifted[] = "!@#$%^&*()_+{}:\"~|<>?";

// A key by its key-script token, so that codes and trace names match the script's exactly.
static bool ScriptKeyNamed(const std::string& token, ScriptKey& key) {
  std::vector<ScriptKey> keys;
  std::string error;
  if (ParseKeyScript(token, keys, error) != KeyScriptResult::Ok || keys.size() != 1) return false;
  key = keys[0];
  return true;
}

static bool Named(const char* name, ScriptKey& key) { return name && ScriptKeyNamed(name, key); }

static char ShiftedCharacter(char c) {
  if (std::islower(static_cast<unsigned char>(c))) return char(std::toupper(static_cast<unsigned char>(c)));
  const char* at = std::strchr(UsPlain, c);
  return at ? UsShifted[at - UsPlain] : c;
}

// Ctrl with a letter gives its control code (Ctrl-D 04h) and the letter's scan code.
static bool ControlLetter(char letter, ScriptKey& key) {
  if (!ScriptKeyNamed(std::string(1, letter), key)) return false;
  if (letter == 'd') return Named("Ctrl-D", key);
  key.Character = uint8_t(letter - 'a' + 1);
  key.Name = std::string("Ctrl-") + char(std::toupper(static_cast<unsigned char>(letter)));
  return true;
}

static bool PrintableKey(int32_t keycode, uint16_t modifiers, ScriptKey& key) {
  const bool ctrl = modifiers & KMOD_CTRL;
  char c = char(keycode);
  if (ctrl) return std::islower(static_cast<unsigned char>(c)) && ControlLetter(c, key);
  bool shift = modifiers & KMOD_SHIFT;
  if ((modifiers & KMOD_CAPS) && std::isalpha(static_cast<unsigned char>(c))) shift = !shift;
  if (shift) c = ShiftedCharacter(c);
  return ScriptKeyNamed(std::string(1, c), key);
}

static bool KeypadKeyFor(const KeypadKey& pad, uint16_t modifiers, ScriptKey& key) {
  if (modifiers & KMOD_CTRL) return Named(pad.CtrlName, key);
  if (modifiers & KMOD_NUM) return ScriptKeyNamed(std::string(1, pad.Character), key);
  return Named(pad.Name, key);
}

static bool IsBreakKey(int32_t keycode, uint16_t modifiers) {
  return (modifiers & KMOD_CTRL) && (keycode == SDLK_PAUSE || keycode == SDLK_c);
}

bool WindowKeyFor(int32_t keycode, uint16_t modifiers, ScriptKey& key) {
  key = ScriptKey{};
  if (IsBreakKey(keycode, modifiers)) return Named("Break", key);
  if (modifiers & (KMOD_ALT | KMOD_GUI | KMOD_MODE)) return false;   // left to the desktop
  const bool ctrl = modifiers & KMOD_CTRL;
  for (const NamedSdlKey& named : NamedSdlKeys)
    if (named.Keycode == keycode) return Named(ctrl ? named.CtrlName : named.Name, key);
  for (const KeypadKey& pad : KeypadKeys)
    if (pad.Keycode == keycode) return KeypadKeyFor(pad, modifiers, key);
  for (const auto& op : KeypadOperators)
    if (op.Keycode == keycode && !ctrl) return Named(std::string(1, op.Character).c_str(), key);
  if (keycode > 0x20 && keycode < 0x7F) return PrintableKey(keycode, modifiers, key);
  return false;
}
