// The video BIOS, the EMS manager and the XMS driver on the real PC: the program's register sets
// handed to INT 10h, INT 67h, INT 2Fh and the driver's far entry, and the results handed back.
#include "pc/bios.h"
#include "pc/ems_manager.h"
#include "pc/xms_manager.h"
#include "realpc/real_regs.h"

static RealRegs FromProgram(const Regs& regs) {
  RealRegs r;
  r.AX = regs.AX;
  r.BX = regs.BX;
  r.CX = regs.CX;
  r.DX = regs.DX;
  r.SI = regs.SI;
  r.DI = regs.DI;
  r.BP = regs.BP;
  r.DS = DataSegment;
  r.ES = regs.ES;
  return r;
}

static void ToProgram(const RealRegs& r, Regs& regs) {
  regs.AX = r.AX;
  regs.BX = r.BX;
  regs.CX = r.CX;
  regs.DX = r.DX;
  regs.SI = r.SI;
  regs.DI = r.DI;
  regs.BP = r.BP;
  regs.DS = r.DS;
  regs.ES = r.ES;
  regs.DirectionFlag = false;
}

void Int10(Regs& regs) {
  RealRegs r = FromProgram(regs);
  RealInt10(&r);
  ToProgram(r, regs);
}

// The table is in the program's data: ES:DX points at it.
void Int10Block(Regs& regs, const uint8_t* block) {
  RealRegs r = FromProgram(regs);
  r.ES = DataSegment;
  r.DX = NearOffset(block);
  RealInt10(&r);
  ToProgram(r, regs);
}

void Int67(Regs& regs) {
  RealRegs r = FromProgram(regs);
  RealInt67(&r);
  ToProgram(r, regs);
}

void Int2F(Regs& regs) {
  RealRegs r = FromProgram(regs);
  RealInt2F(&r);
  ToProgram(r, regs);
}

namespace {
// The driver's extended memory move structure; for handle 0 the offset is a segment:offset.
struct XmsMove {
  uint32_t Length;
  uint16_t SourceHandle;
  uint32_t SourceOffset;
  uint16_t DestinationHandle;
  uint32_t DestinationOffset;
} __attribute__((packed));
}   // namespace

static uint32_t SideOffset(uint16_t handle, uint32_t offset, const uint8_t* buffer) {
  return handle != 0 ? offset : uint32_t(DataSegment) << 16 | NearOffset(buffer);
}

void XmsCall(FarAddress entry, Regs& regs, const XmsMoveRecord* move) {
  RealRegs r = FromProgram(regs);
  XmsMove real;
  if (move) {
    real.Length = move->Length;
    real.SourceHandle = move->SourceHandle;
    real.SourceOffset = SideOffset(move->SourceHandle, move->SourceOffset, move->Buffer);
    real.DestinationHandle = move->DestinationHandle;
    real.DestinationOffset = SideOffset(move->DestinationHandle, move->DestinationOffset, move->Buffer);
    r.SI = NearOffset(&real);
  }
  RealFarCall(uint32_t(entry.Segment) << 16 | entry.Offset, &r);
  ToProgram(r, regs);
}
