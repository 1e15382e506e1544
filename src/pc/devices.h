// The devices' own power-on resets, which PcReset runs in order; nothing outside the PC calls them
// but the PC's own tests.
#pragma once
#include <cstdint>
#include <string>
#include "pc/pc.h"

void MemoryReset();
void PortsReset();
void ClockReset(ClockKind kind);
void KeyboardReset();
// Power-on state: current directory config.StartDir (or the process's own), no open files, no
// break hook, the interrupt vector table, the EMS device header when EMS is configured.
void DosReset(const PcConfig& config);
// The console half of DOS (pending scan code, break hook) back to power-on.
void DosConsoleReset();
bool DosBreakHookInstalled();
void EmsManagerReset(uint32_t freeKb);    // 0: no manager
void XmsManagerReset(uint32_t freeKb);    // 0: no driver
void CardReset(const PcConfig& config);   // the card in text mode 3, the screen blank
// A line on the top row of the power-on text screen, the cursor below it.
void ShowPowerOnLine(std::string line);
