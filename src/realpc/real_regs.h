// The register record the assembler stubs load before a software interrupt or a far call and
// fill from the registers after it, and the stubs themselves (interrupts.asm).
#pragma once
#include <cstdint>

struct RealRegs {
  uint16_t AX = 0, BX = 0, CX = 0, DX = 0;
  uint16_t SI = 0, DI = 0, BP = 0;
  uint16_t DS = 0, ES = 0;
  uint16_t Flags = 0;   // after the call
};

constexpr uint16_t CarryFlag = 0x0001;

// The offset of program data in the data segment, as DOS and the drivers take it in DX or SI.
inline uint16_t NearOffset(const void* pointer) { return uint16_t(reinterpret_cast<uintptr_t>(pointer)); }

extern "C" {
void RealInt10(RealRegs* regs);
void RealInt21(RealRegs* regs);
void RealInt2F(RealRegs* regs);
void RealInt67(RealRegs* regs);
// A far call of segment:offset (the XMS driver's entry) with the registers of regs.
void RealFarCall(uint32_t segmentOffset, RealRegs* regs);
// Makes the INT 23h stub call hook, points INT 23h at it and INT 1Bh at a stub that notes a
// Ctrl-Break; RestoreBreakKey puts INT 1Bh back, TakeBreakFlag gives 1 once after a Ctrl-Break.
void InstallBreakStub(int16_t (*hook)());
void RestoreBreakKey();
uint32_t TakeBreakFlag();
// The segment of the program's data, stack and heap (DS = ES = SS).
extern uint16_t DataSegment;
}

// INT 21h with DS and ES at the program's data; the DOS error code when the carry comes back set.
int16_t DosCall(RealRegs& regs);
