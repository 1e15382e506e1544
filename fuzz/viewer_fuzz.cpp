// libFuzzer entry of the whole-program target: a run that ends other than the design says aborts.
#include <cstdio>
#include <cstdlib>

#include "viewer_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string failure = CheckViewerInput(data, size);
  if (failure.empty()) return 0;
  std::fprintf(stderr, "viewer run: %s\n", failure.c_str());
  std::abort();
}
