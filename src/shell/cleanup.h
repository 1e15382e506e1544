// The shell's part of the program's ends: the store freed at most once, the text screen put back,
// installed as the ends' hooks for every folder; and the Ctrl-Break handler.
#pragma once
#include <cstdint>

#include "base/run_end.h"

struct ExitStateRecord {
  uint16_t Released = 0;
};
extern ExitStateRecord ExitState;

// First values again, and the store's release and the screen's restore installed as the hooks
// of ExitReleasing and ExitRestoring.
void ResetExits();
void ReleaseStore();
int16_t BreakHandler();
