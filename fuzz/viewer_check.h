// One input run as a picture through the whole program, on a fresh PC through the headless front
// end as the harness runs it, and the checks of how that run ended.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The first two bytes of an input choose the run, the rest is the picture file:
//   byte 0: bit 0 the card (et4000, ati), bit 1 the store (XMS, EMS), bits 2-4 the mode option,
//           bits 5-7 how the run ends (by Break, -r, -e, a slide show, a background option)
//   byte 1: bits 0-3 the key script, bits 4-7 N > 0: its first key arrives at status check N
//           (in a slide show, which never blocks, every key comes at a status check)
// The play list names the picture twice, so the second copy is decoded into the store and shown
// by a redisplay.
struct ViewerRunChoice {
  std::string Card;
  std::string Arguments;          // the program's arguments, the picture names last
  std::string Keys;               // the key script
  bool MayKeepGraphics = false;   // an end under -e leaves the picture on the screen
};

// The run the input's first two bytes choose; false when the input is too short for one.
bool ChooseViewerRun(const uint8_t* data, size_t size, ViewerRunChoice& choice);
// Runs the input; empty when the run ended as the design says, else what went wrong.
std::string CheckViewerInput(const uint8_t* data, size_t size);
