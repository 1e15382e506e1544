// Runs of both executables on a virtual X server (Xvfb), bare or under a window manager: the
// server and the processes, the windows found by process and title, their geometry, frame and
// pixels, and the input other clients send.
#pragma once
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <gif_lib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/output/png/png_file.h"
#include "support/folder_listing.h"
#include "support/gif_fixtures.h"
#include "support/screen_compare.h"
#include "support/temp_dir.h"

namespace window_xvfb {

using Clock = std::chrono::steady_clock;
constexpr auto Patience = std::chrono::seconds(30);   // for things that take milliseconds

inline bool Installed(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// A process of ours: started with arguments and extra environment, ended by the test if need be.
struct Child {
  pid_t Pid = -1;
  ~Child() { Kill(); }
  void Kill() {
    if (Pid > 0) {
      kill(Pid, SIGKILL);
      waitpid(Pid, nullptr, 0);
    }
    Pid = -1;
  }
  // Waits for the exit; the status, or -1 when it did not exit within the patience.
  int Wait() {
    for (auto end = Clock::now() + Patience; Clock::now() < end;) {
      int status = 0;
      if (waitpid(Pid, &status, WNOHANG) == Pid) {
        Pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return -1;
  }
};

// Starts a process on the display. A system program (the X server) gets no LD_PRELOAD: the
// sanitizer runtime the test command preloads is meant for the project's own executables.
inline pid_t Start(const std::vector<std::string>& args, const std::string& display, int errFd = -1,
                   bool system = false) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  prctl(PR_SET_PDEATHSIG, SIGKILL);   // never outlives the test, whatever ends it
  if (system) unsetenv("LD_PRELOAD");
  setenv("DISPLAY", display.c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("SDL_VIDEODRIVER");
  if (errFd >= 0) dup2(errFd, 2);
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  _exit(127);
}

// Starts a process on the display in the given folder, with HOME set and XDG_CONFIG_HOME unset
// (a desktop session's start from its menu), standard error into errFd.
inline pid_t StartAtHome(const std::vector<std::string>& args, const std::string& display, const std::string& home,
                         int errFd) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  setenv("HOME", home.c_str(), 1);
  unsetenv("XDG_CONFIG_HOME");
  if (chdir(home.c_str()) != 0) _exit(126);
  setenv("DISPLAY", display.c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("SDL_VIDEODRIVER");
  dup2(errFd, 2);
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  _exit(127);
}

// Xvfb on a free display number of its own choosing, with one screen of the given size, and with
// openbox managing its windows when asked.
class VirtualScreen {
 public:
  // manager: empty for none, else "openbox", "i3" or "icewm"
  VirtualScreen(int width, int height, const std::string& manager = "") {
    int fds[2];
    if (pipe(fds) != 0) return;
    const std::string size = std::to_string(width) + "x" + std::to_string(height) + "x24";
    server_.Pid =
        Start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", size, "-nolisten", "tcp"}, ":0", -1, true);
    close(fds[1]);
    char number[16] = {};
    ssize_t n = read(fds[0], number, sizeof number - 1);   // written once the server is ready
    close(fds[0]);
    if (n <= 0) return;
    name_ = ":" + std::string(number, size_t(n - (number[n - 1] == '\n' ? 1 : 0)));
    x_ = XOpenDisplay(name_.c_str());
    // a window the viewer closes while it is being looked at is an error to ignore, not an exit
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    if (x_ && !manager.empty()) StartManager(manager);
  }
  ~VirtualScreen() {
    if (x_) XCloseDisplay(x_);
  }
  bool Ready() const { return x_ != nullptr && (manager_.Pid > 0 || !managerAsked_); }
  // Ends the X server under the clients' feet (the test's own connection closed first).
  void Stop() {
    if (x_) XCloseDisplay(x_);
    x_ = nullptr;
    server_.Kill();
  }
  const std::string& Name() const { return name_; }
  Display* X() const { return x_; }

  // The mapped window of the process, 0 until it shows one (a window manager's frame holds it).
  Window WindowOf(pid_t pid) {
    return Find(
        DefaultRootWindow(x_), [&](Window w) { return PidOf(w) == pid; }, 3);
  }

  // The mapped window of any process, 0 when there is none.
  Window AnyWindow() {
    return Find(
        DefaultRootWindow(x_), [&](Window w) { return PidOf(w) != 0; }, 3);
  }

  // The mapped window with the given title, 0 when there is none.
  Window WindowTitled(const std::string& title) {
    return Find(
        DefaultRootWindow(x_), [&](Window w) { return Title(w) == title; }, 3);
  }

  // The frame a window manager put around the window: left, right, top, bottom.
  std::vector<long> FrameExtents(Window w) {
    Atom type;
    int format;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> extents;
    Atom atom = XInternAtom(x_, "_NET_FRAME_EXTENTS", False);
    if (XGetWindowProperty(x_, w, atom, 0, 4, False, XA_CARDINAL, &type, &format, &items, &after, &data) == Success &&
        data && items == 4)
      extents.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + 4);
    if (data) XFree(data);
    return extents;
  }

  // Ends the window's connection, as xdotool windowkill does.
  void KillClient(Window w) {
    XKillClient(x_, w);
    XFlush(x_);
  }

  // Asks the window manager to minimise the window (xdotool windowminimize).
  void Minimise(Window w) {
    XIconifyWindow(x_, w, DefaultScreen(x_));
    XFlush(x_);
  }

  // Asks the window manager to bring the window back and give it the focus, as a task bar does
  // (xdotool windowactivate).
  void Activate(Window w) {
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = w;
    event.xclient.message_type = XInternAtom(x_, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2;   // from a pager or task bar
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(x_, DefaultRootWindow(x_), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(x_);
  }

  bool Viewable(Window w) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(x_, w, &attributes) && attributes.map_state == IsViewable;
  }

  // Where the window's inside sits in the outermost window the manager put it in (its frame):
  // x, y. A frame with a title bar and borders puts it below and right of the frame's corner.
  std::pair<int, int> PlaceInFrame(Window w) {
    Window frame = w;
    for (Window at = w;;) {
      Window root = 0, parent = 0, *children = nullptr;
      unsigned count = 0;
      if (!XQueryTree(x_, at, &root, &parent, &children, &count)) break;
      if (children) XFree(children);
      if (parent == root || parent == 0) break;
      frame = at = parent;
    }
    int x = -1, y = -1;
    Window child = 0;
    XTranslateCoordinates(x_, w, frame, 0, 0, &x, &y, &child);
    return {x, y};
  }

  // Destroys the window from this connection, as xdotool windowclose does.
  void Destroy(Window w) {
    XDestroyWindow(x_, w);
    XFlush(x_);
  }

  Window AwaitWindow(pid_t pid) {
    for (auto end = Clock::now() + Patience; Clock::now() < end;) {
      if (Window w = WindowOf(pid)) return w;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
  }

  // Position on the screen and size of the window's inside.
  bool Geometry(Window w, int& x, int& y, int& width, int& height) {
    XWindowAttributes attributes;
    Window child;
    if (!XGetWindowAttributes(x_, w, &attributes)) return false;
    XTranslateCoordinates(x_, w, DefaultRootWindow(x_), 0, 0, &x, &y, &child);
    width = attributes.width;
    height = attributes.height;
    return true;
  }

  std::string Title(Window w) {
    Atom name = XInternAtom(x_, "_NET_WM_NAME", False), utf8 = XInternAtom(x_, "UTF8_STRING", False);
    Atom type;
    int format;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(x_, w, name, 0, 256, False, utf8, &type, &format, &items, &after, &data) == Success && data)
      title.assign(reinterpret_cast<char*>(data), items);
    if (data) XFree(data);
    return title;
  }

  // What the screen shows in the rectangle, as RGB.
  ScreenImage Capture(int x, int y, int width, int height) {
    ScreenImage image;
    XImage* shot = XGetImage(x_, DefaultRootWindow(x_), x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!shot) return image;
    image.Width = width;
    image.Height = height;
    image.Rgb.resize(size_t(width) * height * 3);
    for (int row = 0; row < height; ++row)
      for (int col = 0; col < width; ++col) {
        unsigned long pixel = XGetPixel(shot, col, row);
        uint8_t* out = &image.Rgb[(size_t(row) * width + col) * 3];
        out[0] = uint8_t(pixel >> 16);
        out[1] = uint8_t(pixel >> 8);
        out[2] = uint8_t(pixel);
      }
    XDestroyImage(shot);
    return image;
  }

  // A key press as another client sends it (a synthetic event, as xdotool's are).
  void Press(Window w, KeySym key, unsigned state = 0) {
    Send(w, KeyPress, key, state);
    Send(w, KeyRelease, key, state);
    XFlush(x_);
  }

  // Alt+Enter: Alt held down around Enter.
  void PressAltEnter(Window w) {
    Send(w, KeyPress, XK_Alt_L, 0);
    Press(w, XK_Return, Mod1Mask);
    Send(w, KeyRelease, XK_Alt_L, Mod1Mask);
    XFlush(x_);
  }

  // A key pressed while another (a Shift key, or Control with ControlMask) is held down.
  void PressWith(Window w, KeySym held, KeySym key, unsigned mask = ShiftMask) {
    Send(w, KeyPress, held, 0);
    Press(w, key, mask);
    Send(w, KeyRelease, held, mask);
    XFlush(x_);
  }

  // What a window manager does when the user drags the window's corner and moves it.
  void MoveResize(Window w, int x, int y, int width, int height) {
    XMoveResizeWindow(x_, w, x, y, unsigned(width), unsigned(height));
    XFlush(x_);
  }

  // What a window manager's close button sends.
  void Close(Window w) {
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = w;
    event.xclient.message_type = XInternAtom(x_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(x_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(x_, w, False, NoEventMask, &event);
    XFlush(x_);
  }

 private:
  void Send(Window w, int type, KeySym key, unsigned state) {
    XEvent event = {};
    event.xkey.type = type;
    event.xkey.display = x_;
    event.xkey.window = w;
    event.xkey.root = DefaultRootWindow(x_);
    event.xkey.same_screen = True;
    event.xkey.state = state;
    event.xkey.keycode = XKeysymToKeycode(x_, key);
    XSendEvent(x_, w, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
  }

  // The window manager, ready once it has announced itself on the root window. i3 gets a
  // configuration of its own: titles and borders on every window, nothing else started.
  void StartManager(const std::string& manager) {
    managerAsked_ = true;
    if (!Installed(manager.c_str())) return;
    if (manager == "i3") {
      const std::string config = config_.Write(
          "i3.config", std::string("# i3 config file (v4)\nfont pango:monospace 8\ndefault_border normal\n"));
      manager_.Pid = Start({"i3", "-c", config}, name_, -1, true);
    } else if (manager == "openbox") {
      manager_.Pid = Start({"openbox", "--sm-disable"}, name_, -1, true);
    } else {
      manager_.Pid = Start({manager}, name_, -1, true);
    }
    Atom check = XInternAtom(x_, "_NET_SUPPORTING_WM_CHECK", False);
    for (auto end = Clock::now() + Patience; Clock::now() < end;) {
      Atom type;
      int format;
      unsigned long items = 0, after = 0;
      unsigned char* data = nullptr;
      const bool there = XGetWindowProperty(x_, DefaultRootWindow(x_), check, 0, 1, False, XA_WINDOW, &type, &format,
                                            &items, &after, &data) == Success &&
                         data && items == 1;
      if (data) XFree(data);
      if (there) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    manager_.Kill();
  }

  // The first viewable window at most depth levels below w that matches.
  template <typename Match>
  Window Find(Window w, const Match& match, int depth) {
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (depth == 0 || !XQueryTree(x_, w, &root, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
      XWindowAttributes attributes;
      if (!XGetWindowAttributes(x_, children[i], &attributes) || attributes.map_state != IsViewable) continue;
      found = match(children[i]) ? children[i] : Find(children[i], match, depth - 1);
    }
    if (children) XFree(children);
    return found;
  }

  pid_t PidOf(Window w) {
    Atom type;
    int format;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    pid_t pid = 0;
    Atom atom = XInternAtom(x_, "_NET_WM_PID", False);
    if (XGetWindowProperty(x_, w, atom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &data) == Success &&
        data && items == 1)
      pid = pid_t(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    return pid;
  }

  TempDir config_;
  Child server_, manager_;
  bool managerAsked_ = false;
  std::string name_;
  Display* x_ = nullptr;
};

// CPU time the process has used, in clock ticks.
inline long CpuTicks(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  long user = 0, system = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) user = std::stol(field);
    if (i == 15) system = std::stol(field);
  }
  return user + system;
}

inline std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

inline bool AwaitFile(const std::string& path) {
  for (auto end = Clock::now() + Patience; Clock::now() < end;) {
    if (access(path.c_str(), F_OK) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// A picture with detail at every pixel: neighbours differ, so a shifted or stretched frame shows.
inline std::vector<uint8_t> Checkered(int width, int height) {
  std::vector<uint8_t> pixels(size_t(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels[size_t(y) * width + x] = uint8_t((x + 3 * y + x / 7) % 16);
  return pixels;
}

class WindowOnXvfb : public testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (!Installed("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs xvfb)";
  }
  std::vector<std::string> Viewer(std::vector<std::string> args) const {
    args.insert(args.begin(), GetParam());
    return args;
  }
  // Starts the viewer with snapshots in the test's folder and waits until its window is shown and
  // the program waits for a key (the first snapshot is there); the window, 0 when that never came.
  Window ShowUntilWaiting(VirtualScreen& screen, Child& viewer, std::vector<std::string> args, int errFd = -1) {
    args.insert(args.begin(), "--snapshots=" + dir_.Path());
    viewer.Pid = Start(Viewer(args), screen.Name(), errFd);
    const Window w = screen.AwaitWindow(viewer.Pid);
    return w != 0 && AwaitFile(dir_.Path() + "/0001.png") ? w : 0;
  }
  TempDir dir_;
};

// What a run wrote on standard error, without the leak checker's summary of the sanitizer pass.
inline std::vector<std::string> ProgramLines(const std::vector<std::string>& lines) {
  std::vector<std::string> kept;
  for (const std::string& line : lines)
    if (!line.empty() && line.rfind("-----", 0) != 0 && line != "Suppressions used:" && line[0] != ' ')
      kept.push_back(line);
  return kept;
}

// The one file in the folder that the listing before did not have; empty when none came.
inline std::string AwaitNewFile(const std::string& folder, const std::map<std::string, std::string>& before) {
  for (auto end = Clock::now() + Patience; Clock::now() < end;) {
    for (const auto& [name, sum] : FolderListing(folder)) {
      ScreenImage image;
      if (!before.count(name) && ReadPng(folder + "/" + name, image) == PngResult::Ok) return name;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return "";
}

// The smallest rectangle holding every pixel of the image that is not black: x, y, width, height.
inline std::vector<int> LitBounds(const ScreenImage& image) {
  int left = image.Width, top = image.Height, right = -1, bottom = -1;
  for (int y = 0; y < image.Height; ++y)
    for (int x = 0; x < image.Width; ++x) {
      const uint8_t* p = &image.Rgb[(size_t(y) * image.Width + x) * 3];
      if (p[0] == 0 && p[1] == 0 && p[2] == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  return right < 0 ? std::vector<int>{0, 0, 0, 0} : std::vector<int>{left, top, right - left + 1, bottom - top + 1};
}

inline bool AwaitTitle(VirtualScreen& screen, Window w, const std::string& title) {
  for (auto end = Clock::now() + Patience; Clock::now() < end;
       std::this_thread::sleep_for(std::chrono::milliseconds(20)))
    if (screen.Title(w) == title) return true;
  return false;
}

}   // namespace window_xvfb
