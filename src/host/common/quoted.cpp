// Quoting of values in one-line messages.
#include "host/common/quoted.h"

#include <cstdint>
#include <cstdio>

// Where a cut may fall: not before a UTF-8 continuation byte, so no character is split.
static size_t CutAt(const std::string& value) {
  // Callers pass only values longer than QuotedLength, so value[cut] exists; a two-byte character
  // at bytes 39 and 40 moves the cut to 39.
  size_t cut = QuotedLength;
  while (cut > 0 && (uint8_t(value[cut]) & 0xC0) == 0x80) --cut;
  return cut;
}

static void AppendShown(std::string& out, char c) {
  // Unsigned, so UTF-8 bytes from 0x80 up don't compare below 0x20 where char is signed.
  const unsigned char byte = uint8_t(c);
  if (byte == '\n') {
    out += "\\n";
  } else if (byte == '\t') {
    out += "\\t";
  } else if (byte < 0x20 || byte == 0x7F) {
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
    out += escaped;
  } else {
    out += c;
  }
}

std::string QuotedWhenNeeded(const std::string& value) {
  std::string quoted = Quoted(value);
  // Size alone can't tell: a plain 70-byte value cut at 40 also gives 72 bytes, and the comparison
  // rejects it.
  return quoted.size() == value.size() + 2 && quoted.compare(1, value.size(), value) == 0 ? value : quoted;
}

std::string Quoted(const std::string& value) {
  const bool cut = value.size() > QuotedLength;
  const size_t shown = cut ? CutAt(value) : value.size();
  std::string out = "'";
  for (size_t i = 0; i < shown; ++i) AppendShown(out, value[i]);
  if (!cut) return out + "'";
  // shown counts bytes before escaping and can be below QuotedLength.
  return out + "...' (the first " + std::to_string(shown) + " of " + std::to_string(value.size()) + " bytes)";
}
