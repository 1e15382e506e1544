// A look-up's answer taken for a decode's success.
#include "base/results.h"
#include "display/mode_table.h"

bool Shown(uint16_t mode) {
  ModeEntry entry;
#ifdef PLANTED
  return FindMode(mode, entry) == GifResult::Ok;
#else
  return FindMode(mode, entry) == LookupResult::Found;
#endif
}
