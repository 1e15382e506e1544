// libFuzzer entry of the differential target: rows that differ from the other decoders abort.
#include <cstdio>
#include <cstdlib>

#include "decoder_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string failure = CheckDecoderInput(data, size);
  if (failure.empty()) return 0;
  std::fprintf(stderr, "decoder: %s\n", failure.c_str());
  std::abort();
}
