// The video BIOS (INT 10h) and the card it drives.
#pragma once
#include <cstdint>
#include "pc/types.h"

void Int10(Regs& regs);
// The functions that take a table at ES:DX (AX=1002h palette registers, AX=1012h DAC block)
// receive it as a program buffer.
void Int10Block(Regs& regs, const uint8_t* block);
