// giflib reading GIF bytes from memory: the oracle of the decoder tests and the benchmark's peer.
#pragma once
#include <gif_lib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

struct GiflibMemory {
  const std::vector<uint8_t>* Bytes;
  size_t At = 0;
};

// giflib's input function over a GiflibMemory passed as the file's user data.
inline int ReadGiflibMemory(GifFileType* file, GifByteType* to, int count) {
  GiflibMemory* m = static_cast<GiflibMemory*>(file->UserData);
  size_t n = std::min(static_cast<size_t>(count), m->Bytes->size() - m->At);
  std::memcpy(to, m->Bytes->data() + m->At, n);
  m->At += n;
  return static_cast<int>(n);
}
