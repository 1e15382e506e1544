// Shared pieces of the video card tests: a fresh PC with a given card, indexed register access
// the way the program makes it, and BIOS calls.
#pragma once
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "pc/bios.h"
#include "pc/memory.h"
#include "pc/pc.h"
#include "pc/ports.h"
#include "pc/screen.h"
#include "pc/types.h"

// Trace lines a PC built by PowerOn has written.
inline std::vector<std::string> CardTrace;

inline void PowerOn(CardKind card, uint32_t vramKb = 1024) {
  CardTrace.clear();
  PcConfig config;
  config.Card = card;
  config.VramKb = vramKb;
  FrontEnd front;
  front.Trace = [](void*, const char* line) { CardTrace.push_back(line); };
  PcReset(config, front);
}

// An indexed write is one word OUT: index low, value high.
inline void WriteIndexed(uint16_t port, uint8_t index, uint8_t value) { PortOut16(port, uint16_t(index | value << 8)); }

inline uint8_t ReadIndexed(uint16_t port, uint8_t index) {
  PortOut8(port, index);
  return PortIn8(uint16_t(port + 1));
}

inline void SetMode(uint8_t mode) {
  Regs regs;
  regs.AX = mode;
  Int10(regs);
}

inline uint8_t GetMode() {
  Regs regs;
  regs.AX = 0x0F00;
  Int10(regs);
  return regs.AL();
}

// One pixel of the rendered screen.
struct Rgb {
  uint8_t R, G, B;
  bool operator==(const Rgb&) const = default;
};

inline Rgb PixelAt(const ScreenImage& image, int x, int y) {
  const uint8_t* p = &image.Rgb[(size_t(y) * image.Width + x) * 3];
  return Rgb{p[0], p[1], p[2]};
}

inline void PrintTo(const Rgb& rgb, std::ostream* out) {
  *out << "(" << int(rgb.R) << ", " << int(rgb.G) << ", " << int(rgb.B) << ")";
}

// Every card the PC can be built with: the kinds of the card name table, which names each kind once
// (tests/host/options/card_names_test.cpp).
inline const std::vector<CardKind> AllCards = [] {
  std::vector<CardKind> kinds;
  for (const CardNameEntry& card : CardNames) kinds.push_back(card.Kind);
  return kinds;
}();
