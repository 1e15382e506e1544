// The XMS driver: found through the multiplex interrupt, then called through its entry address.
#include "store/xms_store.h"

#include "pc/xms_manager.h"

XmsStoreRecord XmsStore;

void ResetXmsStore() { XmsStore = XmsStoreRecord{}; }

int16_t XmsInit() {
  Regs regs;
  regs.AX = 0x4300;
  Int2F(regs);
  if (regs.AL() != 0x80) return XmsNotFound;
  regs = Regs{};
  regs.AX = 0x4310;
  Int2F(regs);
  XmsStore.XmsEntry.Segment = regs.ES;
  XmsStore.XmsEntry.Offset = regs.BX;
  return XmsFound;
}

uint16_t XmsAllocate(uint16_t kilobytes) {
  Regs regs;
  regs.AX = 0x0900;
  regs.DX = kilobytes;
  XmsCall(XmsStore.XmsEntry, regs);
  return regs.AX == 1 ? regs.DX : 0;
}

void XmsFree(uint16_t handle) {
  Regs regs;
  regs.AX = 0x0A00;
  regs.DX = handle;
  XmsCall(XmsStore.XmsEntry, regs);   // a failed free is not reported
}

// One block move (function 0Bh); false when the driver refused it.
static bool DriverMove(const XmsMoveRecord& move) {
  Regs regs;
  regs.AX = 0x0B00;
  XmsCall(XmsStore.XmsEntry, regs, &move);
  return regs.AX != 0;
}

bool BufferToXms(uint16_t handle, uint32_t length, uint32_t offset, uint8_t* buffer) {
  XmsMoveRecord move;
  move.Length = length;
  move.SourceHandle = 0;
  move.DestinationHandle = handle;
  move.DestinationOffset = offset;
  move.Buffer = buffer;
  return DriverMove(move);
}

bool XmsToBuffer(uint16_t handle, uint32_t length, uint32_t offset, uint8_t* buffer) {
  XmsMoveRecord move;
  move.Length = length;
  move.SourceHandle = handle;
  move.SourceOffset = offset;
  move.DestinationHandle = 0;
  move.Buffer = buffer;
  return DriverMove(move);
}
