// Key values as the console delivers them without echo: a character code, or 00h and then the
// scan code of a key that has none.
#pragma once
#include <cstdint>

constexpr int16_t KeyCtrlD = 0x04;
constexpr int16_t KeyBackspace = 0x08;
constexpr int16_t KeyEnter = 0x0D;
constexpr int16_t KeyEsc = 0x1B;
constexpr int16_t KeySpace = 0x20;

// Scan codes of the extended keys, the second byte after 00h.
constexpr uint8_t ScanHome = 0x47;
constexpr uint8_t ScanUp = 0x48;
constexpr uint8_t ScanPgUp = 0x49;
constexpr uint8_t ScanLeft = 0x4B;
constexpr uint8_t ScanRight = 0x4D;
constexpr uint8_t ScanEnd = 0x4F;
constexpr uint8_t ScanDown = 0x50;
constexpr uint8_t ScanPgDn = 0x51;
constexpr uint8_t ScanCtrlEnd = 0x75;
constexpr uint8_t ScanCtrlPgDn = 0x76;
constexpr uint8_t ScanCtrlHome = 0x77;
constexpr uint8_t ScanCtrlPgUp = 0x84;

// Keys as the picker reads them: a character code, or 100h plus the scan code of an extended key.
constexpr int16_t Extended(uint8_t scan) { return int16_t(0x100 | scan); }
constexpr int16_t KeyHome = Extended(ScanHome), KeyUp = Extended(ScanUp), KeyPgUp = Extended(ScanPgUp);
constexpr int16_t KeyLeft = Extended(ScanLeft), KeyRight = Extended(ScanRight), KeyEnd = Extended(ScanEnd);
constexpr int16_t KeyDown = Extended(ScanDown), KeyPgDn = Extended(ScanPgDn);
constexpr int16_t KeyCtrlEnd = Extended(ScanCtrlEnd), KeyCtrlPgDn = Extended(ScanCtrlPgDn);
constexpr int16_t KeyCtrlHome = Extended(ScanCtrlHome), KeyCtrlPgUp = Extended(ScanCtrlPgUp);
