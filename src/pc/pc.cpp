// The PC as a whole: reset in dependency order, trace output, card names.
#include "pc/pc.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "pc/bios.h"
#include "pc/clock.h"
#include "pc/devices.h"
#include "pc/dos.h"
#include "pc/ems_manager.h"
#include "pc/keyboard.h"
#include "pc/memory.h"
#include "pc/ports.h"
#include "pc/xms_manager.h"

PcRecord Pc;

// The line the user typed at the DOS prompt, shown once the card and DOS are both there: DOS
// knows the current directory, the card shows it.
static void PowerOnPrompt(const PcConfig& config) {
  char directory[256] = {};
  DosCurrentDir(directory, sizeof directory);
  ShowPowerOnLine(std::string(directory) + ">" + config.CommandLine);
}

void PcReset(const PcConfig& config, const FrontEnd& front) {
  Pc = PcRecord{};
  Pc.Config = config;
  Pc.Front = front;
  MemoryReset();
  PortsReset();
  ClockReset(config.Clock);
  KeyboardReset();
  DosReset(config);
  EmsManagerReset(config.EmsKb);
  XmsManagerReset(config.XmsKb);
  CardReset(config);
  PowerOnPrompt(config);
}

void PcTrace(const char* format, ...) {
  if (!Pc.Front.Trace) return;
  char line[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  Pc.Front.Trace(Pc.Front.Context, line);
}

const char* CardName(CardKind kind) {
  for (const auto& entry : CardNames)
    if (entry.Kind == kind) return entry.Name;
  return "?";
}

bool CardFromName(const char* name, CardKind& kind) {
  for (const auto& entry : CardNames) {
    if (std::strcmp(entry.Name, name) == 0) {
      kind = entry.Kind;
      return true;
    }
  }
  return false;
}
