// The console side of DOS: key input (07h) and status (0Bh) with the Ctrl-Break check, the switch
// character, the calendar clock and program termination.
#include <ctime>

#include "pc/clock.h"
#include "pc/devices.h"
#include "pc/dos.h"
#include "pc/keyboard.h"
#include "pc/pc.h"

struct DosConsoleRecord {
  int16_t (*BreakHook)() = nullptr;   // INT 23h as the program set it
  bool ScanPending = false;           // an extended key gave 00h; its scan code comes next
  uint8_t PendingScan = 0;
};
static DosConsoleRecord DosConsole;

// The virtual calendar starts at 1 March 1994, 12:00:00 UTC; its low 16 bits of seconds (11840)
// are far from wrapping, so timings made of them hold for hours of virtual time.
constexpr uint32_t VirtualCalendarStart = 762523200;

void DosConsoleReset() { DosConsole = DosConsoleRecord{}; }
bool DosBreakHookInstalled() { return DosConsole.BreakHook != nullptr; }
void DosSetBreakHook(int16_t (*hook)()) { DosConsole.BreakHook = hook; }
uint8_t DosSwitchChar() { return uint8_t(Pc.Config.SwitchChar); }

uint32_t DosCalendarSeconds() {
  if (Pc.Config.Clock == ClockKind::Real) return uint32_t(std::time(nullptr));
  return VirtualCalendarStart + uint32_t(ClockNowMs() / 1000);
}

[[noreturn]] static void EndProgram(uint8_t code, bool flushed) {
  PcTrace("exit %u", unsigned(code));
  Pc.Ended = true;
  Pc.ExitCode = code;
  throw PcExit{code, flushed};
}

void DosTerminate(uint8_t code) { EndProgram(code, true); }

// A Ctrl-Break was noticed: the hook decides; 0 (or no hook, the way DOS ends a program by
// default) ends the program at once with code 0 and nothing flushed. A nonzero answer goes on.
static void HandleBreak() {
  if (DosConsole.BreakHook && DosConsole.BreakHook() != 0) return;
  EndProgram(0, false);
}

static uint8_t TakeByte(uint8_t byte) {
  if (Pc.Front.KeyTaken) Pc.Front.KeyTaken(Pc.Front.Context, byte);
  return byte;
}

uint8_t DosReadKey() {
  if (KeyboardTakeBreak()) HandleBreak();
  if (DosConsole.ScanPending) {
    DosConsole.ScanPending = false;
    return TakeByte(DosConsole.PendingScan);
  }
  for (;;) {
    uint8_t character, scan;
    if (KeyboardPop(character, scan)) {
      if (character == 0) {
        DosConsole.ScanPending = true;
        DosConsole.PendingScan = scan;
      }
      return TakeByte(character);
    }
    if (Pc.Front.NeedKey) Pc.Front.NeedKey(Pc.Front.Context);
    if (KeyboardTakeBreak()) {
      HandleBreak();
      continue;
    }
    if (KeyboardHasKey()) continue;
    // No key came and none can: Break, so that a run without keys ends instead of hanging; when
    // the hook lets the program go on, still no key will come, so it ends the way DOS does.
    HandleBreak();
    EndProgram(0, false);
  }
}

bool DosKeyWaiting() {
  if (Pc.Front.StatusCheck) Pc.Front.StatusCheck(Pc.Front.Context);
  if (KeyboardTakeBreak()) HandleBreak();
  return DosConsole.ScanPending || KeyboardHasKey();
}
