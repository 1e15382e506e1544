// PrtSc in the window: the screen at the mode's own size as a PNG, as a snapshot would be; with
// Shift the window as shown (its size, the 4:3 shape, the scaling). The key stays with the window.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/capture_files.h"
#include "host/headless.h"
#include "host/window_state.h"

static CaptureResult SaveShown(const std::string& folder, std::string& name) {
  ScreenImage shown;
  if (!WindowReadFrame(shown)) {
    errno = EIO;
    return CaptureResult::Failed;
  }
  return SaveCapture(folder, shown, name);
}

static CaptureResult SaveScreen(const std::string& folder, std::string& name) {
  IndexedScreen screen;
  RenderIndexed(screen);
  return SaveCapture(folder, screen, name);
}

bool WindowCaptureKey(const SDL_Keysym& keysym) {
  if (keysym.sym != SDLK_PRINTSCREEN && keysym.scancode != SDL_SCANCODE_PRINTSCREEN) return false;
  const std::string folder = CaptureFolder(Headless.SnapshotDir);
  std::string name;
  const CaptureResult saved = (keysym.mod & KMOD_SHIFT) ? SaveShown(folder, name) : SaveScreen(folder, name);
  if (saved == CaptureResult::Ok) WindowShowNotice("saved " + name);
  else std::fprintf(stderr, "viewer: cannot save the screen in %s: %s\n", folder.c_str(), std::strerror(errno));
  return true;
}
