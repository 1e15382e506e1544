// PrtSc in the window: the screen at the mode's own size as a PNG, as a snapshot would be; with
// Shift the window as shown (its size, the 4:3 shape, the scaling). Many desktops take PrtSc for
// their own screenshots, so Ctrl+F5 (which the console does not deliver) does the same, Ctrl+Shift+F5
// the window as shown. The key stays with the window.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/frontend/headless/headless.h"
#include "host/frontend/window/window_state.h"
#include "host/output/png/capture_files.h"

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

static bool IsCaptureKey(const SDL_Keysym& keysym) {
  if (keysym.sym == SDLK_PRINTSCREEN || keysym.scancode == SDL_SCANCODE_PRINTSCREEN) return true;
  return keysym.sym == SDLK_F5 && (keysym.mod & KMOD_CTRL) && !(keysym.mod & (KMOD_ALT | KMOD_GUI));
}

bool WindowCaptureKey(const SDL_Keysym& keysym) {
  if (!IsCaptureKey(keysym)) return false;
  const std::string folder = CaptureFolder(Headless.SnapshotDir);
  std::string name;
  const CaptureResult saved = (keysym.mod & KMOD_SHIFT) ? SaveShown(folder, name) : SaveScreen(folder, name);
  if (saved == CaptureResult::Ok) WindowShowNotice("saved " + name);
  else std::fprintf(stderr, "viewer: cannot save the screen in %s: %s\n", folder.c_str(), std::strerror(errno));
  return true;
}
