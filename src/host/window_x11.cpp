// The X side of the window. Xlib calls the I/O error handler when the connection ends and then
// the exit handler, whose default ends the process with status 1; ours only mark the display
// lost, and Xlib then leaves the dead connection alone, so the run can end through the program's
// own exits.
#include "host/window_x11.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

#include "host/sdl_library.h"
#include "host/window_state.h"

using SetIoErrorHandler = XIOErrorHandler (*)(XIOErrorHandler);
using SetIoErrorExitHandler = void (*)(Display*, XIOErrorExitHandler, void*);
using UnmapWindow = int (*)(Display*, Window);
using MoveWindow = int (*)(Display*, Window, int, int);
using Flush = int (*)(Display*);
using TranslateCoordinates = int (*)(Display*, Window, Window, int, int, int*, int*, Window*);

// Once this returns, Xlib goes on to the exit handler, so marking the flag here is not enough to
// stay alive; the return value plays no part.
static int OnIoError(Display*) {
  HostWindow.DisplayLost = true;
  return 0;
}

static void OnIoErrorExit(Display*, void*) { HostWindow.DisplayLost = true; }

// A function of the Xlib SDL has loaded (it is not opened anew).
static void* XlibFunction(const char* name) {
  // RTLD_NOLOAD yields a handle only when the library is already in the process, so the lookup
  // gives null, and callers back out, where Xlib was never loaded.
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (!xlib) return nullptr;
  void* function = dlsym(xlib, name);
  dlclose(xlib);   // only drops the count taken above
  return function;
}

bool WindowX11Attach() {
  SDL_SysWMinfo info;
  // SDL reads this version to learn which layout of the struct the caller was built with, so it
  // has to be filled in before the call.
  SDL_VERSION(&info.version);
  if (!Sdl.GetWindowWMInfo(HostWindow.Window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  auto setHandler = reinterpret_cast<SetIoErrorHandler>(XlibFunction("XSetIOErrorHandler"));
  auto setExitHandler = reinterpret_cast<SetIoErrorExitHandler>(XlibFunction("XSetIOErrorExitHandler"));
  if (!setHandler || !setExitHandler) return false;   // without both, Xlib would still exit
  setHandler(OnIoError);
  setExitHandler(info.info.x11.display, OnIoErrorExit, nullptr);
  // Recorded only once both handlers are in place; on an earlier return XDisplay keeps its null
  // and the other functions here do nothing.
  HostWindow.XDisplay = info.info.x11.display;
  HostWindow.XWindow = info.info.x11.window;
  // ConnectionNumber, like DefaultRootWindow further down, is a macro that reads the Display
  // struct, so it needs no lookup by name.
  HostWindow.XFd = ConnectionNumber(info.info.x11.display);
  return true;
}

bool WindowX11Position(int& x, int& y) {
  auto translate = reinterpret_cast<TranslateCoordinates>(XlibFunction("XTranslateCoordinates"));
  if (!translate || !HostWindow.XDisplay || HostWindow.DisplayLost) return false;
  Display* display = static_cast<Display*>(HostWindow.XDisplay);
  Window child = 0;
  // Translates the inside's own corner (0, 0) to root coordinates, so the frame is not counted;
  // zero means the two windows are on different screens.
  return translate(display, Window(HostWindow.XWindow), DefaultRootWindow(display), 0, 0, &x, &y, &child) != 0;
}

bool WindowX11Move(int x, int y, int frameLeft, int frameTop) {
  auto move = reinterpret_cast<MoveWindow>(XlibFunction("XMoveWindow"));
  auto flush = reinterpret_cast<Flush>(XlibFunction("XFlush"));
  if (!move || !flush || !HostWindow.XDisplay || HostWindow.DisplayLost) return false;
  Display* display = static_cast<Display*>(HostWindow.XDisplay);
  // For an inside at (100, 80) under a frame 4 wide at the left and 30 high, the point asked for
  // is (96, 50).
  move(display, Window(HostWindow.XWindow), x - frameLeft, y - frameTop);
  flush(display);
  return true;
}

void WindowX11Unmap() {
  auto unmap = reinterpret_cast<UnmapWindow>(XlibFunction("XUnmapWindow"));
  auto flush = reinterpret_cast<Flush>(XlibFunction("XFlush"));
  if (!unmap || !flush || !HostWindow.XDisplay || HostWindow.DisplayLost) return;
  Display* display = static_cast<Display*>(HostWindow.XDisplay);
  unmap(display, Window(HostWindow.XWindow));
  // The unmap is only queued until the flush sends it, which does not wait for a reply.
  flush(display);
}
