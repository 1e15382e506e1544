// Every end of the program after start-up: the store freed at most once, the text screen put back
// where the exit calls for it, the exit code handed to DOS. Also the Ctrl-Break handler.
#pragma once
#include <cstdint>

struct ExitStateRecord {
  uint16_t Released = 0;
};
extern ExitStateRecord ExitState;

void ResetExits();
void ReleaseStore();
[[noreturn]] void ExitReleasing(int16_t code);
[[noreturn]] void ExitRestoring(int16_t code, const char* message = nullptr);
int16_t BreakHandler();
// Writes a message to standard error.
void WriteError(const char* text);
