// The window front end of a viewer built without one: no window ever opens, so every run is
// headless.
#include "host/window.h"

bool WindowOpen(int, bool) { return false; }

int RunWindow(const PcConfig&, const std::function<void()>&, bool& flushed) {
  flushed = true;
  return -1;
}
