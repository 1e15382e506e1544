// The key reader with its one-key look-ahead, the key commands and play-list navigation.
#pragma once
#include <cstdint>

struct KeyStateRecord {
  int16_t PendingKey = -1;
  uint16_t PreviewActive = 0;
};
extern KeyStateRecord KeyState;

void ResetKeyState();
int16_t ReadKey();
int16_t StepIndex(int16_t direction);
int16_t LoadWithSkip();
void EndOfListCheck();
int16_t DeleteWithPrompt(const char* path);
void DispatchKey(int16_t key);
int16_t KeyCheckToScreen();
int16_t KeyCheckToStore();
