// A key check's stop dropped on the floor.
#include "control/keys.h"

void Check() {
#ifdef PLANTED
  KeyCheckToStore();
#else
  Unused(KeyCheckToStore());
#endif
}
