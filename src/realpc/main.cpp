// The program on DOS: the command tail of the PSP cut into arguments, the heap between the zeroed
// data and the stack, then the program's entry.
#include <cstdint>

#include "clib/clib.h"
#include "pc/far_memory.h"
#include "shell/startup.h"

extern "C" uint8_t __heap_start[];
extern "C" uint8_t __heap_end[];

namespace {
constexpr int MaxArguments = 64;
struct ArgumentsRecord {
  char Tail[128] = {};
  char Name[7] = "VIEWER";
  char* Vector[MaxArguments + 1] = {};
};
ArgumentsRecord Arguments;
}   // namespace

// Splits the command tail (its length at PSP:80h, the text from 81h) at blanks.
static int ReadArguments(uint16_t psp) {
  uint8_t length = FarRead8(psp, 0x80);
  if (length > 126) length = 126;
  FarReadBlock(reinterpret_cast<uint8_t*>(Arguments.Tail), psp, 0x81, length);
  Arguments.Tail[length] = 0;
  int argc = 0;
  Arguments.Vector[argc++] = Arguments.Name;
  char* at = Arguments.Tail;
  while (*at && argc < MaxArguments) {
    while (*at == ' ' || *at == '\t' || *at == '\r') *at++ = 0;
    if (!*at) break;
    Arguments.Vector[argc++] = at;
    while (*at && *at != ' ' && *at != '\t' && *at != '\r') ++at;
  }
  Arguments.Vector[argc] = nullptr;
  return argc;
}

extern "C" [[noreturn]] void DosMain(uint32_t psp) {
  clib::HeapInit(__heap_start, size_t(__heap_end - __heap_start));
  int argc = ReadArguments(uint16_t(psp));
  ProgramMain(argc, Arguments.Vector);
}
