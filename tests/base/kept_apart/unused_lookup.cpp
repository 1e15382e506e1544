// A look-up whose "no entry" nobody looks at.
#include "display/mode_table.h"

uint16_t Width(uint16_t mode) {
  ModeEntry entry;
#ifdef PLANTED
  FindMode(mode, entry);
#else
  if (FindMode(mode, entry) != LookupResult::Found) return 0;
#endif
  return entry.Width;
}
