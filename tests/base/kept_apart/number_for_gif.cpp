// A decode's result kept as a plain number, and a number returned as a decode's result.
#include "base/results.h"
#include "gif/reader.h"

#ifdef PLANTED
int16_t Read(const char* name) { return ReadGif(name); }
GifResult Fail() { return -1; }
#else
int16_t Read(const char* name) { return int16_t(ReadGif(name)); }
GifResult Fail() { return GifResult::Stop; }
#endif
