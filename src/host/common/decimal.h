// Decimal numbers of the host's options and key scripts.
#pragma once
#include <cstdint>
#include <string>

// A decimal number of digits only (no sign, no space), at most max.
inline bool ParseDecimal(const std::string& text, uint32_t max, uint32_t& value) {
  if (text.empty() || text.size() > 10) return false;
  uint64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + uint64_t(c - '0');
  }
  if (n > max) return false;
  value = uint32_t(n);
  return true;
}
