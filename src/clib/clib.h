// The C library subset the program is written with, for a target that has none: the string and
// memory functions, a formatter for the conversions the program writes, and a heap over one
// block of memory. In namespace clib so that they can be tested beside the host's own library;
// c_names.cpp gives them their C names on the target.
#pragma once
#include <stdarg.h>
#include <stddef.h>

namespace clib {

void* memcpy(void* destination, const void* source, size_t count);
void* memmove(void* destination, const void* source, size_t count);
void* memset(void* destination, int value, size_t count);
int memcmp(const void* a, const void* b, size_t count);
size_t strlen(const char* text);
char* strcpy(char* destination, const char* source);
char* strncpy(char* destination, const char* source, size_t count);
int strcmp(const char* a, const char* b);
int strncmp(const char* a, const char* b, size_t count);
char* strchr(const char* text, int character);

// Conversions: %s %c %d %i %u %x %X %ld %lu %lx %%, with a field width, the flags '-' and '0',
// and a precision for %s. Returns the length the whole output has, as the C function does, and
// writes at most size - 1 characters and the terminating zero.
int vsnprintf(char* buffer, size_t size, const char* format, va_list arguments);
int snprintf(char* buffer, size_t size, const char* format, ...);

// The heap: first fit over the block given to HeapInit, neighbours merged on free.
void HeapInit(void* start, size_t size);
void* malloc(size_t size);
void free(void* block);
// The bytes of the largest block malloc could return now.
size_t HeapLargestFree();

}   // namespace clib
