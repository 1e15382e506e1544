// A row sink that answers with a plain number handed to the decoder.
#include "gif/lzw.h"

#ifdef PLANTED
int16_t Sink(uint8_t*, int16_t) { return 0; }
#else
RowResult Sink(uint8_t*, int16_t) { return RowResult::Taken; }
#endif

GifResult Decode(ByteSource source, uint8_t* row) { return LzwDecode(source, Sink, 16, row); }
