// A decode whose result nobody looks at.
#include "gif/lzw.h"

void Decode(ByteSource source, RowSink sink, uint8_t* row) {
#ifdef PLANTED
  LzwDecode(source, sink, 16, row);
#else
  Unused(LzwDecode(source, sink, 16, row));
#endif
}
