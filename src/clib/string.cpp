// The string and memory functions, byte by byte: the program's copies are short, and the long
// ones (rows, screens) go through the PC's block copies.
#include "clib/clib.h"

namespace clib {

void* memcpy(void* destination, const void* source, size_t count) {
  auto* to = static_cast<unsigned char*>(destination);
  const auto* from = static_cast<const unsigned char*>(source);
  for (size_t i = 0; i < count; ++i) to[i] = from[i];
  return destination;
}

// Copies backwards when the destination lies above an overlapping source.
void* memmove(void* destination, const void* source, size_t count) {
  auto* to = static_cast<unsigned char*>(destination);
  const auto* from = static_cast<const unsigned char*>(source);
  if (to <= from || to >= from + count) return memcpy(destination, source, count);
  for (size_t i = count; i > 0; --i) to[i - 1] = from[i - 1];
  return destination;
}

void* memset(void* destination, int value, size_t count) {
  auto* to = static_cast<unsigned char*>(destination);
  for (size_t i = 0; i < count; ++i) to[i] = static_cast<unsigned char>(value);
  return destination;
}

int memcmp(const void* a, const void* b, size_t count) {
  const auto* x = static_cast<const unsigned char*>(a);
  const auto* y = static_cast<const unsigned char*>(b);
  for (size_t i = 0; i < count; ++i) {
    if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
  }
  return 0;
}

size_t strlen(const char* text) {
  size_t n = 0;
  while (text[n]) ++n;
  return n;
}

char* strcpy(char* destination, const char* source) {
  size_t i = 0;
  do destination[i] = source[i];
  while (source[i++]);
  return destination;
}

// Pads with zeros up to count; leaves the destination unterminated when the source is longer.
char* strncpy(char* destination, const char* source, size_t count) {
  size_t i = 0;
  for (; i < count && source[i]; ++i) destination[i] = source[i];
  for (; i < count; ++i) destination[i] = 0;
  return destination;
}

int strncmp(const char* a, const char* b, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
  return 0;
}

int strcmp(const char* a, const char* b) { return strncmp(a, b, size_t(-1)); }

// The terminating zero counts as part of the string, so strchr(s, 0) finds the end.
char* strchr(const char* text, int character) {
  const char wanted = static_cast<char>(character);
  for (;; ++text) {
    if (*text == wanted) return const_cast<char*>(text);
    if (*text == 0) return nullptr;
  }
}

}   // namespace clib
