// The video BIOS (INT 10h) and the card it drives.
#pragma once
#include <cstdint>
#include <string>
#include "pc/pc.h"
#include "pc/types.h"

void CardReset(const PcConfig& config);   // the card in text mode 3, the screen blank
// A line on the top row of the power-on text screen, the cursor below it.
void ShowPowerOnLine(std::string line);
void Int10(Regs& regs);
// The functions that take a table at ES:DX (AX=1002h palette registers, AX=1012h DAC block)
// receive it as a program buffer.
void Int10Block(Regs& regs, const uint8_t* block);
uint32_t BiosCallCount();   // every INT 10h call so far
