// DOS services (INT 21h) on the real PC. Paths and buffers live in the program's data segment,
// which the calls reach as DS or ES.
#include "pc/dos.h"

#include <cstring>

#include "realpc/real_regs.h"

int16_t DosCall(RealRegs& r) {
  r.DS = r.ES = DataSegment;
  RealInt21(&r);
  return (r.Flags & CarryFlag) ? int16_t(r.AX) : DosOk;
}

int16_t DosOpen(const char* path, uint16_t& handle) {
  RealRegs r;
  r.AX = 0x3D00;
  r.DX = NearOffset(path);
  int16_t result = DosCall(r);
  if (result == DosOk) handle = r.AX;
  return result;
}

int16_t DosRead(uint16_t handle, void* buffer, uint16_t count, uint16_t& done) {
  RealRegs r;
  r.AX = 0x3F00;
  r.BX = handle;
  r.CX = count;
  r.DX = NearOffset(buffer);
  int16_t result = DosCall(r);
  done = result == DosOk ? r.AX : 0;
  return result;
}

int16_t DosWrite(uint16_t handle, const void* buffer, uint16_t count) {
  RealRegs r;
  r.AX = 0x4000;
  r.BX = handle;
  r.CX = count;
  r.DX = NearOffset(buffer);
  return DosCall(r);
}

int16_t DosClose(uint16_t handle) {
  RealRegs r;
  r.AX = 0x3E00;
  r.BX = handle;
  return DosCall(r);
}

int16_t DosSeek(uint16_t handle, uint8_t origin, int32_t offset, uint32_t& position) {
  RealRegs r;
  r.AX = uint16_t(0x4200 | origin);
  r.BX = handle;
  r.CX = uint16_t(uint32_t(offset) >> 16);
  r.DX = uint16_t(offset);
  int16_t result = DosCall(r);
  if (result == DosOk) position = uint32_t(r.DX) << 16 | r.AX;
  return result;
}

int16_t DosDelete(const char* path) {
  RealRegs r;
  r.AX = 0x4100;
  r.DX = NearOffset(path);
  return DosCall(r);
}

int16_t DosChangeDir(const char* path) {
  // A drive letter selects that drive as well, so that the directory becomes the current one.
  if (path[0] && path[1] == ':') {
    RealRegs drive;
    drive.AX = 0x0E00;
    drive.DX = uint16_t((path[0] | 0x20) - 'a');
    DosCall(drive);
  }
  RealRegs r;
  r.AX = 0x3B00;
  r.DX = NearOffset(path);
  return DosCall(r);
}

int16_t DosCurrentDir(char* buffer, uint16_t size) {
  char directory[68] = {};
  RealRegs drive;
  drive.AX = 0x1900;
  DosCall(drive);
  RealRegs r;
  r.AX = 0x4700;
  r.DX = 0;   // the current drive
  r.SI = NearOffset(directory);
  int16_t result = DosCall(r);
  if (result != DosOk) return result;
  size_t length = std::strlen(directory);
  if (size_t(size) < length + 4) return DosBufferTooSmall;
  buffer[0] = char('A' + (drive.AX & 0xFF));
  buffer[1] = ':';
  buffer[2] = '\\';
  std::memcpy(buffer + 3, directory, length + 1);
  return DosOk;
}

uint8_t DosSwitchChar() {
  RealRegs r;
  r.AX = 0x3700;
  DosCall(r);
  return uint8_t(r.DX);
}

// Days from 1 January 1980 to the first of month (1-12) of year.
static uint32_t DaysBefore(uint16_t year, uint8_t month) {
  static const uint16_t monthStarts[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  uint32_t days = 0;
  for (uint16_t y = 1980; y < year; ++y) days += (y % 4 == 0) ? 366 : 365;
  days += monthStarts[(month - 1) % 12];
  if (month > 2 && year % 4 == 0) ++days;
  return days;
}

// Seconds since 1 January 1980 from the date (2Ah) and the time (2Ch); read again when the date
// changed in between, at midnight.
uint32_t DosCalendarSeconds() {
  for (;;) {
    RealRegs date, time, after;
    date.AX = 0x2A00;
    DosCall(date);
    time.AX = 0x2C00;
    DosCall(time);
    after.AX = 0x2A00;
    DosCall(after);
    if (after.DX != date.DX || after.CX != date.CX) continue;
    uint32_t days = DaysBefore(date.CX, uint8_t(date.DX >> 8)) + (date.DX & 0xFF) - 1;
    return ((days * 24 + (time.CX >> 8)) * 60 + (time.CX & 0xFF)) * 60 + (time.DX >> 8);
  }
}

FarAddress DosGetVector(uint8_t number) {
  RealRegs r;
  r.AX = uint16_t(0x3500 | number);
  r.DS = DataSegment;
  r.ES = 0;
  RealInt21(&r);
  return FarAddress{r.ES, r.BX};
}

void DosSetVector(uint8_t number, FarAddress address) {
  RealRegs r;
  r.AX = uint16_t(0x2500 | number);
  r.DS = address.Segment;
  r.DX = address.Offset;
  r.ES = DataSegment;
  RealInt21(&r);
}

namespace {
struct BreakRecord {
  int16_t (*Hook)() = nullptr;
};
BreakRecord Break;
}   // namespace

void DosSetBreakHook(int16_t (*hook)()) {
  Break.Hook = hook;
  InstallBreakStub(hook);
}

void DosTerminate(uint8_t code) {
  RestoreBreakKey();
  RealRegs r;
  r.AX = uint16_t(0x4C00 | code);
  DosCall(r);
  for (;;) {
  }
}

// A Ctrl-Break noted by the INT 1Bh stub: the keys typed before it and the empty key the BIOS
// puts in the buffer for it are dropped (0C00h), and the hook runs as DOS runs INT 23h; when it
// returns 0 the program ends with code 0.
static void NoticeBreak() {
  if (!TakeBreakFlag() || !Break.Hook) return;
  RealRegs flush;
  flush.AX = 0x0C00;
  DosCall(flush);
  if (Break.Hook() == 0) DosTerminate(0);
}

// 0Bh checks for Ctrl-C (and runs INT 23h) on DOS; 07h itself does not, so the wait for a key is
// made of status checks and the key is read once one is there. A Ctrl-Break is looked for at
// both.
bool DosKeyWaiting() {
  NoticeBreak();
  RealRegs r;
  r.AX = 0x0B00;
  DosCall(r);
  return (r.AX & 0xFF) != 0;
}

uint8_t DosReadKey() {
  while (!DosKeyWaiting()) {
  }
  RealRegs r;
  r.AX = 0x0700;
  DosCall(r);
  return uint8_t(r.AX);
}
