// Ports, the interrupt flag and far memory on the real PC: IN and OUT, CLI and STI, and
// segment:offset reached by loading ES for the access.
#include "pc/far_memory.h"
#include "pc/port_io.h"

uint8_t PortIn8(uint16_t port) {
  uint8_t value;
  asm volatile("inb %w1, %b0" : "=a"(value) : "Nd"(port));
  return value;
}

void PortOut8(uint16_t port, uint8_t value) { asm volatile("outb %b0, %w1" : : "a"(value), "Nd"(port)); }

// OUT DX, AX: the low byte to the port, the high byte to the next one.
void PortOut16(uint16_t port, uint16_t value) { asm volatile("outw %w0, %w1" : : "a"(value), "Nd"(port)); }

void DisableInterrupts() { asm volatile("cli" ::: "memory"); }
void EnableInterrupts() { asm volatile("sti" ::: "memory"); }

bool InterruptsEnabled() {
  uint16_t flags;
  asm volatile("pushfw\n\tpopw %w0" : "=r"(flags));
  return (flags & 0x0200) != 0;
}

uint8_t FarRead8(uint16_t segment, uint16_t offset) {
  uint8_t value;
  asm volatile("movw %w1, %%es\n\tmovb %%es:(%k2), %b0\n\tmovw %%ds, %w1\n\tmovw %w1, %%es"
               : "=q"(value), "+r"(segment)
               : "r"(uint32_t(offset))
               : "memory");
  return value;
}

void FarWrite8(uint16_t segment, uint16_t offset, uint8_t value) {
  asm volatile("movw %w0, %%es\n\tmovb %b2, %%es:(%k1)\n\tmovw %%ds, %w0\n\tmovw %w0, %%es"
               : "+r"(segment)
               : "r"(uint32_t(offset)), "q"(value)
               : "memory");
}

// A word at offset FFFFh would leave the segment: its two bytes are taken one by one, wrapping.
uint16_t FarRead16(uint16_t segment, uint16_t offset) {
  if (offset == 0xFFFF) return uint16_t(FarRead8(segment, offset) | FarRead8(segment, 0) << 8);
  uint16_t value;
  asm volatile("movw %w1, %%es\n\tmovw %%es:(%k2), %w0\n\tmovw %%ds, %w1\n\tmovw %w1, %%es"
               : "=r"(value), "+r"(segment)
               : "r"(uint32_t(offset))
               : "memory");
  return value;
}

void FarWrite16(uint16_t segment, uint16_t offset, uint16_t value) {
  if (offset == 0xFFFF) {
    FarWrite8(segment, offset, uint8_t(value));
    FarWrite8(segment, 0, uint8_t(value >> 8));
    return;
  }
  asm volatile("movw %w0, %%es\n\tmovw %w2, %%es:(%k1)\n\tmovw %%ds, %w0\n\tmovw %w0, %%es"
               : "+r"(segment)
               : "r"(uint32_t(offset)), "r"(value)
               : "memory");
}

// The part of a copy that stays inside the segment from offset on.
static uint32_t PartBeforeWrap(uint16_t offset, uint32_t count) {
  uint32_t room = 0x10000u - offset;
  return count < room ? count : room;
}

// REP MOVSB from DS:ESI to ES:EDI with ES set to segment.
static void CopyToSegment(uint16_t segment, uint16_t offset, const uint8_t* source, uint32_t count) {
  uint32_t to = offset;
  asm volatile("movw %w0, %%es\n\trep movsb (%%esi), %%es:(%%edi)\n\tmovw %%ds, %w0\n\tmovw %w0, %%es"
               : "+r"(segment), "+D"(to), "+S"(source), "+c"(count)
               :
               : "memory");
}

// REP MOVSB from DS:ESI with DS set to segment, to ES:EDI.
static void CopyFromSegment(uint8_t* destination, uint16_t segment, uint16_t offset, uint32_t count) {
  uint32_t from = offset;
  asm volatile("pushw %%ds\n\tmovw %w0, %%ds\n\trep movsb (%%esi), %%es:(%%edi)\n\tpopw %%ds"
               : "+r"(segment), "+D"(destination), "+S"(from), "+c"(count)
               :
               : "memory");
}

void FarReadBlock(uint8_t* destination, uint16_t segment, uint16_t offset, uint32_t count) {
  while (count > 0) {
    uint32_t part = PartBeforeWrap(offset, count);
    CopyFromSegment(destination, segment, offset, part);
    destination += part;
    count -= part;
    offset = uint16_t(offset + part);
  }
}

void FarWriteBlock(uint16_t segment, uint16_t offset, const uint8_t* source, uint32_t count) {
  while (count > 0) {
    uint32_t part = PartBeforeWrap(offset, count);
    CopyToSegment(segment, offset, source, part);
    source += part;
    count -= part;
    offset = uint16_t(offset + part);
  }
}
