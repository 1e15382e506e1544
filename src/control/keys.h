// The key reader with its one-key look-ahead, the key commands and play-list navigation.
#pragma once
#include <cstddef>
#include <cstdint>
#include "display/mode_set.h"

constexpr size_t EntryPathSize = 512;   // room for a directory of 255 characters and a file name

// The file of a play-list entry for Delete: a collected entry's "DIR\NAME.GIF", which counts
// from StartDir, or a command-line entry's name as typed.
struct EntryFile {
  char Path[EntryPathSize] = {};
  uint16_t FromStartDir = 0;
  uint16_t Whole = 0;          // the path fitted; a cut one is shown but deletes nothing
};

struct KeyStateRecord {
  int16_t PendingKey = -1;
  uint16_t PreviewActive = 0;
  uint16_t DecodeStopped = 0;    // the last decode was stopped by a key check
  uint16_t StoreComplete = 0;    // the store holds a whole picture (a finished decode or a capture)
  VideoStateRecord ScreenVideo;  // the mode and centring of the picture on the screen during a pre-load
  // The picture last dropped from the play list, while the screen may still show it: the number
  // of the decode it came from (LineStore's numbering; 0: none) and its file.
  uint32_t DroppedPicture = 0;
  EntryFile Dropped;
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
// The delete, drop, back and reverse commands of the key table.
int16_t Delete();
int16_t Drop();
void Back();
void ReverseOrder();
void ModeStep(int16_t direction);
void StretchKey();
