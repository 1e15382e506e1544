// Port I/O and the interrupt flag as the program uses them on either PC (IN, OUT, CLI, STI): the
// emulated one (pc/ports.cpp) and the real one (realpc/machine.cpp).
#pragma once
#include <cstdint>

uint8_t PortIn8(uint16_t port);
void PortOut8(uint16_t port, uint8_t value);
// A word OUT writes the low byte to port and the high byte to port + 1 (index, then data).
void PortOut16(uint16_t port, uint16_t value);

void DisableInterrupts();
void EnableInterrupts();
bool InterruptsEnabled();
