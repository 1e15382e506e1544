// The browser front end: the PC's screen on the page's canvas, keys from the page (or from a key
// script on the virtual clock, as headless), the trace and standard error handed to the page.
// Blocking waits give the browser its thread back, so the program's loops run unchanged.
#pragma once
#include <deque>
#include <string>
#include <vector>

#include "host/script/key_script.h"
#include "pc/screen.h"

struct WebRecord {
  bool Scripted = false;           // a key script: the headless run; of the page's keys only Break
  std::deque<ScriptKey> Pending;   // keys the page gave since the program last looked
  ScreenImage Image, Fresh;        // the picture on the canvas, and a scratch one to compare
  double LastYieldMs = 0;          // page time of the last time the browser had its thread
  std::vector<std::string> TraceLines;
  size_t TraceSent = 0;
  std::string ErrorText;
  size_t ErrorSent = 0;
};
extern WebRecord Web;

void WebReset();
// Runs program over a fresh PC: argv as the command line gives it (host options, then the
// program's arguments), the drive's files in startDir. The exit status, 64 for a usage error.
int WebRunProgram(int argc, char** argv, const std::string& startDir, void (*program)(int argc, char** argv));
// Parses the host options only: 0, or HostUsageError (the exit status) with the message sent to the
// page as standard error.
int WebCheckOptions(int argc, char** argv);
// A key from the page: a DOM key code ("KeyA", "F5", ...) with its modifiers (WebShift ...);
// anyKey when the program waits for any key (KeyTablesTake). False when the window's key table
// delivers nothing for it or the program's key tables do not use it (the browser keeps the key).
bool WebKeyDown(const char* code, int modifiers, bool anyKey);
// A key by its key-script name ("Space", "Ctrl-D", "Break"); false for a name that is none.
bool WebPress(const char* name);

// The page's modifier bits.
constexpr int WebShift = 1, WebCtrl = 2, WebAlt = 4, WebMeta = 8, WebCapsLock = 16, WebNumLock = 32, WebAltGraph = 64;
// The window's key for a DOM key code and the page's modifier bits (false when it delivers nothing).
bool WebKeyFor(const char* code, int modifiers, ScriptKey& key);
