// The EMS driver over INT 67h. A failed manager call puts text mode 3 back and ends the program
// through the restoring exit with its message.
#include "store/ems_store.h"

#include <cstdio>

#include "base/run_end.h"
#include "display/mode_set.h"
#include "pc/dos.h"
#include "pc/ems_manager.h"
#include "pc/far_memory.h"

static const char DeviceName[8] = {'E', 'M', 'M', 'X', 'X', 'X', 'X', '0'};

[[noreturn]] static void EmsFailure(const char* message) {
  SetTextMode3();
  ExitRestoring(2, message);
}

// One manager call; true when it reports success (AH = 0).
static bool CallManager(Regs& regs) {
  Int67(regs);
  return regs.AH() == 0;
}

bool EmsPresent() {
  FarAddress vector = DosGetVector(0x67);
  for (uint16_t i = 0; i < 8; ++i)
    if (FarRead8(vector.Segment, uint16_t(0x0A + i)) != uint8_t(DeviceName[i])) return false;
  return true;
}

int16_t EmsPageFrame(uint16_t* physicalPage, FarAddress* frame) {
  Regs regs;
  regs.AX = 0x4100;
  if (!CallManager(regs)) EmsFailure("unable to get page frame address\n");
  frame->Segment = regs.BX;
  frame->Offset = 0;
  *physicalPage = 0;
  return 0;
}

uint16_t EmsAllocate(uint16_t pages) {
  Regs regs;
  regs.AX = 0x4300;
  regs.BX = pages;
  if (!CallManager(regs)) {
    char message[64];
    std::snprintf(message, sizeof message, "unable to allocate %d 16K pages of EMS memory\n", int(pages));
    EmsFailure(message);
  }
  return regs.DX;
}

void EmsMap(uint16_t handle, uint8_t physical, uint16_t logical) {
  Regs regs;
  regs.AX = uint16_t(0x4400 | physical);
  regs.BX = logical;
  regs.DX = handle;
  if (!CallManager(regs)) EmsFailure("unable to map EMS page\n");
}

void EmsFree(uint16_t handle) {
  Regs regs;
  regs.AX = 0x4500;
  regs.DX = handle;
  if (!CallManager(regs)) EmsFailure("unable to free EMS memory\n");
}
