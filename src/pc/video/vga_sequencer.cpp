// Sequencer, 3C4h index / 3C5h data.
//   00h reset            01h clocking mode: bit 5 screen off (blank)
//   02h map mask: bits 0-3 planes a CPU write reaches
//   03h character map select   04h memory mode: bit 2 odd/even off, bit 3 chain 4
// Indexes from 05h up belong to the chipset model.
#include "pc/ports.h"
#include "pc/video/indexed_block.h"
#include "pc/video/vga.h"

static const IndexedBlock SequencerBlock{0x3C4,    &Vga.SeqIndex,          Vga.Seq,
                                         SeqCount, &ChipsetModel::ReadSeq, &ChipsetModel::WriteSeq};

static uint8_t SequencerIn(uint16_t port) { return IndexedIn(SequencerBlock, port); }
static void SequencerOut(uint16_t port, uint8_t value) { IndexedOut(SequencerBlock, port, value); }

void SequencerReset() {
  IndexedReset(SequencerBlock);
  MapPorts(0x3C4, 0x3C5, PortHandler{SequencerIn, SequencerOut});
}
