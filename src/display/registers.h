// Indexed VGA-style registers: an index port with its data port at the next address.
#pragma once
#include <cstdint>
#include "pc/port_io.h"

constexpr uint16_t SequencerPort = 0x3C4;   // SR index; data at 3C5h
constexpr uint16_t GraphicsPort = 0x3CE;    // GR index; data at 3CFh
constexpr uint16_t CrtcPort = 0x3D4;        // CRTC (colour) index; data at 3D5h
constexpr uint16_t MiscReadPort = 0x3CC;
constexpr uint16_t MiscWritePort = 0x3C2;

// The index as a byte to the index port, then a byte from the data port.
inline uint8_t ReadIndexed(uint16_t port, uint8_t index) {
  PortOut8(port, index);
  return PortIn8(uint16_t(port + 1));
}

// One 16-bit OUT: index in the low byte, value in the high byte.
inline void WriteIndexed(uint16_t port, uint8_t index, uint8_t value) { PortOut16(port, uint16_t(index | value << 8)); }
