// ASCII letter case for keys and names; every other value stays as it is.
#pragma once
#include <cstdint>

constexpr int16_t UpperCase(int16_t c) { return c >= 'a' && c <= 'z' ? int16_t(c - 'a' + 'A') : c; }
constexpr int16_t LowerCase(int16_t c) { return c >= 'A' && c <= 'Z' ? int16_t(c - 'A' + 'a') : c; }
