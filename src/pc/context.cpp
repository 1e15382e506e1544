// The restart point on Linux and in the page: the C library's setjmp and longjmp.
#include "pc/context.h"

#include <csetjmp>

static std::jmp_buf RestartPoint;

bool RunResumable(void (*body)()) {
  if (setjmp(RestartPoint) != 0) return true;
  body();
  return false;
}

void ResumeRestart() { std::longjmp(RestartPoint, 1); }
