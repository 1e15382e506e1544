// The X side of the window. Xlib calls the I/O error handler when the connection ends and then
// the exit handler, whose default ends the process with status 1; ours only mark the display
// lost, and Xlib then leaves the dead connection alone, so the run can end through the program's
// own exits.
#include "host/frontend/window/window_x11.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <dlfcn.h>

#include <chrono>
#include <thread>

#include "host/frontend/window/sdl_library.h"
#include "host/frontend/window/window_state.h"

using SetIoErrorHandler = XIOErrorHandler (*)(XIOErrorHandler);
using SetIoErrorExitHandler = void (*)(Display*, XIOErrorExitHandler, void*);
using UnmapWindow = int (*)(Display*, Window);
using MoveWindow = int (*)(Display*, Window, int, int);
using Flush = int (*)(Display*);
using InternAtom = Atom (*)(Display*, const char*, Bool);
using GetWindowProperty = int (*)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*,
                                  unsigned long*, unsigned char**);
using Free = int (*)(void*);
using SendEvent = Status (*)(Display*, Window, Bool, long, XEvent*);
using TranslateCoordinates = int (*)(Display*, Window, Window, int, int, int*, int*, Window*);
using SetErrorHandler = XErrorHandler (*)(XErrorHandler);
using GetWindowAttributes = Status (*)(Display*, Window, XWindowAttributes*);

static XErrorHandler EarlierErrorHandler = nullptr;

static int OnIoError(Display*) {
  HostWindow.DisplayLost = true;
  return 0;
}

static void OnIoErrorExit(Display*, void*) { HostWindow.DisplayLost = true; }

// Another client (xdotool windowclose, a window manager's kill) may destroy the window; every
// request on it then fails with BadWindow, whose default handler prints it and exits. That is
// taken as the window being closed. Other errors go to the handler there was before.
static int OnError(Display* display, XErrorEvent* error) {
  const bool onWindow = error->error_code == BadWindow || error->error_code == BadDrawable;
  if (onWindow && error->resourceid == HostWindow.XWindow) {
    HostWindow.WindowGone = true;
    return 0;
  }
  if (HostWindow.WindowGone) return 0;   // what SDL still asks of the gone window and its parts
  return EarlierErrorHandler ? EarlierErrorHandler(display, error) : 0;
}

// A function of the Xlib SDL has loaded (it is not opened anew).
static void* XlibFunction(const char* name) {
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (!xlib) return nullptr;
  void* function = dlsym(xlib, name);
  dlclose(xlib);   // only drops the count taken above
  return function;
}

bool WindowX11Attach() {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!Sdl.GetWindowWMInfo(HostWindow.Window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  auto setHandler = reinterpret_cast<SetIoErrorHandler>(XlibFunction("XSetIOErrorHandler"));
  auto setExitHandler = reinterpret_cast<SetIoErrorExitHandler>(XlibFunction("XSetIOErrorExitHandler"));
  auto setErrorHandler = reinterpret_cast<SetErrorHandler>(XlibFunction("XSetErrorHandler"));
  if (!setHandler || !setExitHandler || !setErrorHandler) return false;   // without them, Xlib would still exit
  setHandler(OnIoError);
  EarlierErrorHandler = setErrorHandler(OnError);
  if (EarlierErrorHandler == OnError) EarlierErrorHandler = nullptr;
  setExitHandler(info.info.x11.display, OnIoErrorExit, nullptr);
  HostWindow.XDisplay = info.info.x11.display;
  HostWindow.XWindow = info.info.x11.window;
  HostWindow.XFd = ConnectionNumber(info.info.x11.display);
  return true;
}

constexpr int FrameAnswerMs = 200;   // how long a window manager may take to say its frame

static Display* XDisplay() { return HostWindow.DisplayLost ? nullptr : static_cast<Display*>(HostWindow.XDisplay); }

// Up to count 32-bit items of a window's property of the given type, as longs (Xlib's format).
static std::vector<long> Property(Window w, const char* name, Atom type, long count) {
  auto intern = reinterpret_cast<InternAtom>(XlibFunction("XInternAtom"));
  auto get = reinterpret_cast<GetWindowProperty>(XlibFunction("XGetWindowProperty"));
  auto release = reinterpret_cast<Free>(XlibFunction("XFree"));
  Display* display = XDisplay();
  std::vector<long> values;
  if (!intern || !get || !release || !display) return values;
  Atom actual;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  if (get(display, w, intern(display, name, False), 0, count, False, type, &actual, &format, &items, &after, &data) ==
          Success &&
      data && format == 32)
    values.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + items);
  if (data) release(data);
  return values;
}

bool WindowX11Frame(WindowBorders& borders) {
  if (!XDisplay()) return false;
  const std::vector<long> extents = Property(Window(HostWindow.XWindow), "_NET_FRAME_EXTENTS", XA_CARDINAL, 4);
  if (extents.size() != 4) return false;
  borders = WindowBorders{int(extents[2]), int(extents[0]), int(extents[3]), int(extents[1])};
  return true;
}

void WindowX11RequestFrame() {
  auto intern = reinterpret_cast<InternAtom>(XlibFunction("XInternAtom"));
  auto send = reinterpret_cast<SendEvent>(XlibFunction("XSendEvent"));
  auto flush = reinterpret_cast<Flush>(XlibFunction("XFlush"));
  Display* display = XDisplay();
  if (!intern || !send || !flush || !display) return;
  const Window root = DefaultRootWindow(display);
  if (!WindowX11Managed()) return;
  XEvent event = {};
  event.xclient.type = ClientMessage;
  event.xclient.window = Window(HostWindow.XWindow);
  event.xclient.message_type = intern(display, "_NET_REQUEST_FRAME_EXTENTS", False);
  event.xclient.format = 32;
  send(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  flush(display);
  WindowBorders borders;
  for (int waited = 0; waited < FrameAnswerMs && !WindowX11Frame(borders); waited += 5)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

bool WindowX11Position(int& x, int& y) {
  auto translate = reinterpret_cast<TranslateCoordinates>(XlibFunction("XTranslateCoordinates"));
  if (!translate || !HostWindow.XDisplay || HostWindow.DisplayLost) return false;
  Display* display = static_cast<Display*>(HostWindow.XDisplay);
  Window child = 0;
  return translate(display, Window(HostWindow.XWindow), DefaultRootWindow(display), 0, 0, &x, &y, &child) != 0;
}

bool WindowX11Move(int x, int y, int frameLeft, int frameTop) {
  auto move = reinterpret_cast<MoveWindow>(XlibFunction("XMoveWindow"));
  auto flush = reinterpret_cast<Flush>(XlibFunction("XFlush"));
  if (!move || !flush || !HostWindow.XDisplay || HostWindow.DisplayLost) return false;
  Display* display = static_cast<Display*>(HostWindow.XDisplay);
  move(display, Window(HostWindow.XWindow), x - frameLeft, y - frameTop);
  flush(display);
  return true;
}

bool WindowX11Managed() {
  Display* display = XDisplay();
  return display && !Property(DefaultRootWindow(display), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, 1).empty();
}

bool WindowX11Viewable() {
  auto attributes = reinterpret_cast<GetWindowAttributes>(XlibFunction("XGetWindowAttributes"));
  Display* display = XDisplay();
  XWindowAttributes seen;
  if (!attributes || !display || HostWindow.WindowGone) return false;
  return attributes(display, Window(HostWindow.XWindow), &seen) != 0 && seen.map_state == IsViewable;
}

void WindowX11Sync() {
  auto sync = reinterpret_cast<int (*)(Display*, Bool)>(XlibFunction("XSync"));
  if (Display* display = XDisplay(); sync && display) sync(display, False);
}

void WindowX11Unmap() {
  auto unmap = reinterpret_cast<UnmapWindow>(XlibFunction("XUnmapWindow"));
  auto flush = reinterpret_cast<Flush>(XlibFunction("XFlush"));
  if (!unmap || !flush || !HostWindow.XDisplay || HostWindow.DisplayLost) return;
  Display* display = static_cast<Display*>(HostWindow.XDisplay);
  unmap(display, Window(HostWindow.XWindow));
  flush(display);
}
