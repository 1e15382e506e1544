// The VGA's index and data port pairs (sequencer, graphics controller, CRTC): a write to the index
// port picks a register, the data port reads or writes it. The registers the VGA defines are held
// in the card's record; the indexes above them belong to the chipset model, and read 00h and
// ignore writes when it has no handler. Every data write decodes the banks again.
#pragma once
#include <cstdint>
#include "pc/video/vga.h"

struct IndexedBlock {
  uint16_t IndexPort = 0;   // the data port follows it
  uint8_t* Index = nullptr;
  uint8_t* Registers = nullptr;
  int Count = 0;   // registers the VGA defines: indexes 0 to Count - 1
  uint8_t (*ChipsetModel::*ModelRead)(uint8_t index) = nullptr;
  void (*ChipsetModel::*ModelWrite)(uint8_t index, uint8_t value) = nullptr;
};

inline uint8_t IndexedIn(const IndexedBlock& block, uint16_t port) {
  if (port == block.IndexPort) return *block.Index;
  uint8_t index = *block.Index;
  if (index < block.Count) return block.Registers[index];
  uint8_t (*read)(uint8_t) = Vga.Model->*block.ModelRead;
  return read ? read(index) : 0x00;
}

inline void IndexedOut(const IndexedBlock& block, uint16_t port, uint8_t value) {
  if (port == block.IndexPort) {
    *block.Index = value;
    return;
  }
  uint8_t index = *block.Index;
  if (index < block.Count) {
    block.Registers[index] = value;
  } else if (void (*write)(uint8_t, uint8_t) = Vga.Model->*block.ModelWrite) {
    write(index, value);
  }
  DecodeBanks();
}

// Power-on: index 0 and every register 0.
inline void IndexedReset(const IndexedBlock& block) {
  *block.Index = 0;
  for (int i = 0; i < block.Count; ++i) block.Registers[i] = 0;
}
