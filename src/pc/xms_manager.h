// The extended memory driver: INT 2Fh AX=4300h/4310h, then functions 09h, 0Ah, 0Bh through its
// entry address.
#pragma once
#include <cstdint>
#include "pc/types.h"

// The extended memory move structure. For handle 0 the conventional side is the program buffer
// Buffer (the program's data live in its own memory, not in the PC's), the 32-bit offset is ignored.
struct XmsMoveRecord {
  uint32_t Length = 0;
  uint16_t SourceHandle = 0;
  uint32_t SourceOffset = 0;
  uint16_t DestinationHandle = 0;
  uint32_t DestinationOffset = 0;
  uint8_t* Buffer = nullptr;
};

void Int2F(Regs& regs);
// A call of the driver's control function at entry; AH the function. 0Bh takes the move record.
void XmsCall(FarAddress entry, Regs& regs, const XmsMoveRecord* move = nullptr);
