// The line store's record and the layout of its rows in the EMS page frame and the XMS block.
#include "store/line_store.h"

#include "display/image_info.h"
#include "display/mode_table.h"
#include "store/ems_store.h"

LineStoreRecord LineStore;

void ResetLineStore() { LineStore = LineStoreRecord{}; }

void MapEmsPage(uint16_t logical) {
  LineStore.EmsPage = logical;
  EmsMap(LineStore.EmsHandle, uint8_t(LineStore.FramePage), logical);
}

// The widest mode of the table: the XMS block was sized for the largest mode, so a stored row
// never takes more than its width.
static uint16_t WidestMode() {
  uint16_t widest = 0;
  for (uint16_t i = 0; i < ModeTable.Count; ++i)
    if (ModeTable.Entries[i].Width > widest) widest = ModeTable.Entries[i].Width;
  return widest;
}

// Cut to the widest mode so that the rows of a picture wider than any mode still fit the block
// (nothing beyond that width can be shown).
uint16_t XmsRowStride() {
  uint16_t stride = MakeEven(CurrentInfo.ScreenWidth);
  uint16_t widest = WidestMode();
  return stride < widest ? stride : widest;
}
