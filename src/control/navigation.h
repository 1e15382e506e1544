// Navigation in the play list: the index stepped, the entry at it loaded, the end of the list.
#pragma once
#include <cstdint>

// Steps FileList.Current one entry on (direction 1) or back (-1), reversed while Reverse is set,
// wrapping at either end; returns the new index.
int16_t StepIndex(int16_t direction);
// Loads the entry at Current, or the first after it that loads; false when none did or a key
// check stopped the decode. Into the store, StoreComplete keeps the answer.
bool LoadWithSkip();
// At the start of the list again under option r or e: the end of the program.
void EndOfListCheck();
