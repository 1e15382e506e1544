// Register sets and far addresses: the shapes in which the program talks to the PC's services.
#pragma once
#include <cstdint>

struct FarAddress {
  uint16_t Segment = 0;
  uint16_t Offset = 0;
};

// The registers a software interrupt reads and returns. Byte halves through accessors.
struct Regs {
  uint16_t AX = 0, BX = 0, CX = 0, DX = 0;
  uint16_t SI = 0, DI = 0, BP = 0;
  uint16_t DS = 0, ES = 0;
  bool DirectionFlag = false;

  uint8_t AH() const { return uint8_t(AX >> 8); }
  uint8_t AL() const { return uint8_t(AX & 0xFF); }
  uint8_t BH() const { return uint8_t(BX >> 8); }
  uint8_t BL() const { return uint8_t(BX & 0xFF); }
  uint8_t CH() const { return uint8_t(CX >> 8); }
  uint8_t CL() const { return uint8_t(CX & 0xFF); }
  uint8_t DH() const { return uint8_t(DX >> 8); }
  uint8_t DL() const { return uint8_t(DX & 0xFF); }
  void SetAH(uint8_t v) { AX = uint16_t((AX & 0x00FF) | (v << 8)); }
  void SetAL(uint8_t v) { AX = uint16_t((AX & 0xFF00) | v); }
  void SetBH(uint8_t v) { BX = uint16_t((BX & 0x00FF) | (v << 8)); }
  void SetBL(uint8_t v) { BX = uint16_t((BX & 0xFF00) | v); }
  void SetCH(uint8_t v) { CX = uint16_t((CX & 0x00FF) | (v << 8)); }
  void SetCL(uint8_t v) { CX = uint16_t((CX & 0xFF00) | v); }
  void SetDH(uint8_t v) { DX = uint16_t((DX & 0x00FF) | (v << 8)); }
  void SetDL(uint8_t v) { DX = uint16_t((DX & 0xFF00) | v); }
};
