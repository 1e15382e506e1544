// The DOS target's C names for the subset: what the program's <cstring>, <cstdio> and <cstdlib>
// declare, and what the compiler itself calls for a copy or a clear of a block.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "clib/clib.h"

extern "C" {
void* memcpy(void* d, const void* s, size_t n) { return clib::memcpy(d, s, n); }
void* memmove(void* d, const void* s, size_t n) { return clib::memmove(d, s, n); }
void* memset(void* d, int v, size_t n) { return clib::memset(d, v, n); }
int memcmp(const void* a, const void* b, size_t n) { return clib::memcmp(a, b, n); }
size_t strlen(const char* s) { return clib::strlen(s); }
char* strcpy(char* d, const char* s) { return clib::strcpy(d, s); }
char* strncpy(char* d, const char* s, size_t n) { return clib::strncpy(d, s, n); }
int strcmp(const char* a, const char* b) { return clib::strcmp(a, b); }
int strncmp(const char* a, const char* b, size_t n) { return clib::strncmp(a, b, n); }
char* strchr(const char* s, int c) { return clib::strchr(s, c); }
int vsnprintf(char* b, size_t n, const char* f, va_list a) { return clib::vsnprintf(b, n, f, a); }
int snprintf(char* b, size_t n, const char* f, ...) {
  va_list a;
  va_start(a, f);
  int r = clib::vsnprintf(b, n, f, a);
  va_end(a);
  return r;
}
void* malloc(size_t n) { return clib::malloc(n); }
void free(void* p) { clib::free(p); }
}
