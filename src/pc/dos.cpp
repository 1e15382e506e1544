// UNBUILT: placeholder bodies so the tree links; the owner replaces this file.
#include "pc/dos.h"
#include "pc/pc.h"
void DosReset(const PcConfig&) {}
int16_t DosOpen(const char*, uint16_t&) { return DosFileNotFound; }
int16_t DosRead(uint16_t, void*, uint16_t, uint16_t& done) { done = 0; return DosBadHandle; }
int16_t DosWrite(uint16_t, const void*, uint16_t) { return 0; }
int16_t DosClose(uint16_t) { return 0; }
int16_t DosSeek(uint16_t, uint8_t, int32_t, uint32_t& position) { position = 0; return DosBadHandle; }
int16_t DosDelete(const char*) { return DosFileNotFound; }
int16_t DosFindFirst(const char*, uint16_t, DosFindData&) { return DosNoMoreFiles; }
int16_t DosFindNext(DosFindData&) { return DosNoMoreFiles; }
int16_t DosChangeDir(const char*) { return DosPathNotFound; }
int16_t DosCurrentDir(char* buffer, uint16_t) { buffer[0] = 0; return 0; }
uint8_t DosReadKey() { throw PcExit{0, false}; }
bool DosKeyWaiting() { return false; }
uint8_t DosSwitchChar() { return uint8_t(Pc.Config.SwitchChar); }
uint32_t DosCalendarSeconds() { return 0; }
FarAddress DosGetVector(uint8_t) { return FarAddress{}; }
void DosSetBreakHook(int16_t (*)()) {}
void DosTerminate(uint8_t code) { throw PcExit{code, true}; }
DosStats DosQuery() { return DosStats{}; }
