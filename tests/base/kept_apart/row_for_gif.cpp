// A row sink's answer returned as the decode's result.
#include "base/results.h"

GifResult DecodeEnd(RowResult row) {
#ifdef PLANTED
  return row;
#else
  return DecodeAnswer(row);
#endif
}
