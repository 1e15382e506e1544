// UNBUILT: placeholder bodies so the tree links; the owner replaces this file.
#include "text/prompt.h"
uint16_t Prompt(const char*, int16_t, int16_t, uint8_t, uint8_t) { return 0; }
uint16_t TextPrompt(const char*, int16_t, int16_t, uint8_t, int16_t) { return 0; }
uint16_t GraphicsPrompt(const char*, int16_t, int16_t, uint8_t, uint8_t) { return 0; }
int16_t ShowInfo(const ImageInfo&) { return 0; }
int16_t ShowScreenInfo() { return 0; }
int16_t ShowFileInfo(const char*) { return 0; }
