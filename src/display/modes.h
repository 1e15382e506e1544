// The mode numbers of the program: the BIOS text and standard VGA modes by their own numbers, the
// 256-colour SuperVGA modes by a numbering of their own (only SetBiosMode knows a chipset's).
#pragma once
#include <cstdint>

// The colour text screen: cells of a character and an attribute byte, row after row.
constexpr uint16_t TextSegment = 0xB800;

constexpr uint16_t ModeText80x25 = 0x03;
constexpr uint16_t ModeText132x25 = 0x1C;
constexpr uint16_t ModeText132x44 = 0x1D;
constexpr uint16_t Mode640x350x16 = 0x10;
constexpr uint16_t Mode640x480x16 = 0x12;
constexpr uint16_t Mode320x200x256 = 0x13;
constexpr uint16_t Mode640x400x256 = 0x100;
constexpr uint16_t Mode640x480x256 = 0x101;
constexpr uint16_t Mode800x600x256 = 0x103;
constexpr uint16_t Mode1024x768x256 = 0x105;
