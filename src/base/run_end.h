// The program's ends that every folder may reach: the store released and the text screen put back
// by the hooks the shell installs (the store and the screen lie above the folders that end the
// run), then the exit code handed to DOS.
#pragma once
#include <cstdint>

struct ExitHooksRecord {
  void (*ReleaseStore)() = nullptr;    // frees the store, at most once
  void (*RestoreScreen)() = nullptr;   // puts back the text screen saved at start-up
};
extern ExitHooksRecord ExitHooks;

void ResetExitHooks();
[[noreturn]] void ExitReleasing(int16_t code);
[[noreturn]] void ExitRestoring(int16_t code, const char* message = nullptr);
// Writes a message to standard error.
void WriteError(const char* text);
