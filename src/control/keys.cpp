// UNBUILT: placeholder bodies so the tree links; the owner replaces this file.
#include "control/keys.h"
KeyStateRecord KeyState;
void ResetKeyState() { KeyState = KeyStateRecord{}; }
int16_t ReadKey() { return 0x1B; }
int16_t StepIndex(int16_t) { return 0; }
int16_t LoadWithSkip() { return -1; }
void EndOfListCheck() {}
int16_t DeleteWithPrompt(const char*) { return 0; }
void DispatchKey(int16_t) {}
int16_t KeyCheckToScreen() { return 0; }
int16_t KeyCheckToStore() { return 0; }
