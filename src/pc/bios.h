// The video BIOS (INT 10h) and the card it drives.
#pragma once
#include <cstdint>
#include "pc/pc.h"
#include "pc/types.h"

void CardReset(const PcConfig& config);   // also the power-on text screen
void Int10(Regs& regs);
// The functions that take a table at ES:DX (AX=1002h palette registers, AX=1012h DAC block)
// receive it as a program buffer.
void Int10Block(Regs& regs, const uint8_t* block);
uint32_t BiosCallCount();                 // every INT 10h call so far
