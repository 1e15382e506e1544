// The key reader with its one-key look-ahead slot, the command loop's key table and the key
// checks that run while a picture decodes.
#pragma once
#include <cstddef>
#include <cstdint>
#include "display/mode_set.h"

constexpr size_t EntryPathSize = 512;   // room for a directory of 255 characters and a file name

constexpr int16_t NoPendingKey = -1;   // the look-ahead slot is empty

struct KeyStateRecord {
  int16_t PendingKey = NoPendingKey;
  uint16_t PreviewActive = 0;
  uint16_t DecodeStopped = 0;     // the last decode was stopped by a key check
  uint16_t StoreComplete = 0;     // the store holds a whole picture (a finished decode or a capture)
  VideoStateRecord ScreenVideo;   // the mode and centring of the picture on the screen during a pre-load
  // The picture last dropped from the play list, while the screen may still show it: the number
  // of the decode it came from (LineStore's numbering; 0: none).
  uint32_t DroppedPicture = 0;
};
extern KeyStateRecord KeyState;

void ResetKeyState();
// The next key: the one in the look-ahead slot (which is emptied), else one read from DOS, which
// stays in the slot after it is returned, so a caller that only looks leaves it for the next
// read; a caller that acts on it empties the slot. Esc empties the play list and unwinds to the
// command loop's restart, except during a preview, where it is returned (and left in the slot).
int16_t ReadKey();
// Runs the command of a key read by the command loop.
void DispatchKey(int16_t key);
// The key checks of a decode to the screen and into the store (every 16th row, when a key is
// waiting): KeyGoOn, or KeyStop to stop the decode.
int16_t KeyCheckToScreen();
int16_t KeyCheckToStore();
