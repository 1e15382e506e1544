// A key check's answer handed to the decoder as a row sink's answer.
#include "base/results.h"

RowResult SinkAnswer(KeyResult key) {
#ifdef PLANTED
  return key;
#else
  return RowAnswer(key);
#endif
}
