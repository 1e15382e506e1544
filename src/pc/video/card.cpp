// UNBUILT: placeholder bodies so the tree links; the owner replaces this file.
#include "pc/bios.h"
#include "pc/screen.h"
void CardReset(const PcConfig&) {}
void Int10(Regs&) {}
void Int10Block(Regs&, const uint8_t*) {}
uint32_t BiosCallCount() { return 0; }
void RenderScreen(ScreenImage& image) { image = ScreenImage{}; }
bool RenderText(std::vector<std::string>&) { return false; }
uint8_t CurrentBiosMode() { return 3; }
