// DOM key codes turned into the window's key codes, so that the page delivers every key the
// window delivers, the same way. The codes name keys by their place on a US keyboard, as the
// window's table reads them.
#include <SDL.h>
#include <cstring>

#include "host/frontend/live/window_keys.h"
#include "host/frontend/web/web_front.h"

// Turns a DOM key code and the page's modifier bits into the key the window would deliver for
// them. WebKeyFor takes an SDL keycode from KeycodeFor, which works out letters and digits and
// looks other codes up in DomKeys, and SDL modifier flags from KeymodFor. It hands both to
// WindowKeyFor, whose answer it returns. Nothing here keeps state between calls.
struct DomKey {
  const char* Code;
  int32_t Keycode;
};

// Codes match exactly, case included. Punctuation keys carry their unshifted character, which is
// SDL's keycode for them; Shift travels apart, in the modifiers.
static const DomKey DomKeys[] = {
    {"Space", SDLK_SPACE},
    {"Enter", SDLK_RETURN},
    {"NumpadEnter", SDLK_KP_ENTER},
    {"Escape", SDLK_ESCAPE},
    {"Backspace", SDLK_BACKSPACE},
    {"Tab", SDLK_TAB},
    {"ArrowUp", SDLK_UP},
    {"ArrowDown", SDLK_DOWN},
    {"ArrowLeft", SDLK_LEFT},
    {"ArrowRight", SDLK_RIGHT},
    {"Home", SDLK_HOME},
    {"End", SDLK_END},
    {"PageUp", SDLK_PAGEUP},
    {"PageDown", SDLK_PAGEDOWN},
    {"Insert", SDLK_INSERT},
    {"Delete", SDLK_DELETE},
    {"Pause", SDLK_PAUSE},
    {"F1", SDLK_F1},
    {"F2", SDLK_F2},
    {"F3", SDLK_F3},
    {"F4", SDLK_F4},
    {"F5", SDLK_F5},
    {"F6", SDLK_F6},
    {"F7", SDLK_F7},
    {"F8", SDLK_F8},
    {"F9", SDLK_F9},
    {"F10", SDLK_F10},
    {"F11", SDLK_F11},
    {"F12", SDLK_F12},
    {"Numpad0", SDLK_KP_0},
    {"Numpad1", SDLK_KP_1},
    {"Numpad2", SDLK_KP_2},
    {"Numpad3", SDLK_KP_3},
    {"Numpad4", SDLK_KP_4},
    {"Numpad5", SDLK_KP_5},
    {"Numpad6", SDLK_KP_6},
    {"Numpad7", SDLK_KP_7},
    {"Numpad8", SDLK_KP_8},
    {"Numpad9", SDLK_KP_9},
    {"NumpadDecimal", SDLK_KP_PERIOD},
    {"NumpadAdd", SDLK_KP_PLUS},
    {"NumpadSubtract", SDLK_KP_MINUS},
    {"NumpadMultiply", SDLK_KP_MULTIPLY},
    {"NumpadDivide", SDLK_KP_DIVIDE},
    {"Minus", '-'},
    {"Equal", '='},
    {"BracketLeft", '['},
    {"BracketRight", ']'},
    {"Semicolon", ';'},
    {"Quote", '\''},
    {"Backquote", '`'},
    {"Backslash", '\\'},
    {"Comma", ','},
    {"Period", '.'},
    {"Slash", '/'},
};

// "KeyA" to "KeyZ" give the letter, "Digit0" to "Digit9" the digit; 0 for any other code.
static int32_t LetterOrDigit(const char* code) {
  const size_t length = std::strlen(code);
  // SDL's letter keycodes are the lower-case characters, so "KeyC" gives 2 + 'a' = 'c'. The exact
  // length keeps out longer codes that merely begin alike.
  if (length == 4 && std::strncmp(code, "Key", 3) == 0 && code[3] >= 'A' && code[3] <= 'Z') return code[3] - 'A' + 'a';
  if (length == 6 && std::strncmp(code, "Digit", 5) == 0 && code[5] >= '0' && code[5] <= '9') return code[5];
  return 0;
}

static int32_t KeycodeFor(const char* code) {
  // No letter or digit has the value 0, so 0 can mean no match.
  if (int32_t c = LetterOrDigit(code)) return c;
  for (const DomKey& key : DomKeys)
    if (std::strcmp(key.Code, code) == 0) return key.Keycode;
  return SDLK_UNKNOWN;
}

static uint16_t KeymodFor(int modifiers) {
  uint16_t mod = 0;
  // The page's bits don't tell left from right, so the left key stands for either: 3 (Shift and
  // Ctrl) gives KMOD_LSHIFT | KMOD_LCTRL.
  if (modifiers & WebShift) mod |= KMOD_LSHIFT;
  if (modifiers & WebCtrl) mod |= KMOD_LCTRL;
  if (modifiers & WebAlt) mod |= KMOD_LALT;
  if (modifiers & WebMeta) mod |= KMOD_LGUI;
  if (modifiers & WebCapsLock) mod |= KMOD_CAPS;
  if (modifiers & WebNumLock) mod |= KMOD_NUM;
  if (modifiers & WebAltGraph) mod |= KMOD_MODE;
  return mod;
}

bool WebKeyFor(const char* code, int modifiers, ScriptKey& key) {
  const int32_t keycode = KeycodeFor(code);
  // Cleared before the first return, so an unknown code leaves an empty key, not the caller's old
  // one.
  key = ScriptKey{};
  if (keycode == SDLK_UNKNOWN) return false;
  return WindowKeyFor(keycode, KeymodFor(modifiers), key);
}
