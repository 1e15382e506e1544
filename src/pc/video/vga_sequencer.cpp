// Sequencer, 3C4h index / 3C5h data.
//   00h reset            01h clocking mode: bit 5 screen off (blank)
//   02h map mask: bits 0-3 planes a CPU write reaches
//   03h character map select   04h memory mode: bit 2 odd/even off, bit 3 chain 4
// Indexes from 05h up belong to the chipset model.
#include "pc/ports.h"
#include "pc/video/vga.h"

static uint8_t SequencerIn(uint16_t port) {
  if (port == 0x3C4) return Vga.SeqIndex;
  uint8_t index = Vga.SeqIndex;
  if (index < SeqCount) return Vga.Seq[index];
  return Vga.Model->ReadSeq ? Vga.Model->ReadSeq(index) : 0x00;
}

static void SequencerOut(uint16_t port, uint8_t value) {
  if (port == 0x3C4) {
    Vga.SeqIndex = value;
    return;
  }
  uint8_t index = Vga.SeqIndex;
  if (index < SeqCount) {
    Vga.Seq[index] = value;
  } else if (Vga.Model->WriteSeq) {
    Vga.Model->WriteSeq(index, value);
  }
  DecodeBanks();
}

void SequencerReset() {
  Vga.SeqIndex = 0;
  for (uint8_t& reg : Vga.Seq) reg = 0;
  MapPorts(0x3C4, 0x3C5, PortHandler{SequencerIn, SequencerOut});
}
