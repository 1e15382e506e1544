// The fuzz targets' findings, each kept as a file in fuzz/regressions/<target>/, and the seeds the
// targets start from, run through the same checks as the targets: every run must pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "decoder_check.h"
#include "viewer_check.h"

namespace {

namespace fs = std::filesystem;

// Looks at the folders themselves, not at folders inside them, and passes over names that start
// with a dot.
std::vector<std::string> FilesIn(const std::vector<std::string>& folders) {
  std::vector<std::string> files;
  for (const std::string& folder : folders) {
    // Iterating a missing folder would throw; skipped, a target with no findings yet still runs
    // its seeds.
    if (!fs::is_directory(folder)) continue;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
      if (entry.is_regular_file() && entry.path().filename().string()[0] != '.') files.push_back(entry.path());
  }
  // The directory order is unspecified; sorting keeps the runs in the same order each time.
  std::sort(files.begin(), files.end());
  return files;
}

// A file that cannot be opened gives an empty vector, not an error.
std::vector<uint8_t> Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void CheckAll(const std::string& target, std::string (*check)(const uint8_t*, size_t)) {
  const std::vector<std::string> files =
      FilesIn({std::string(FUZZ_REGRESSIONS) + "/" + target, std::string(FUZZ_SEEDS) + "/" + target});
  // Without this an empty list would pass with nothing checked.
  ASSERT_FALSE(files.empty()) << "no seeds in " << FUZZ_SEEDS;
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    const std::vector<uint8_t> bytes = Contents(file);
    // EXPECT, not ASSERT, so one failing file does not hide those after it.
    EXPECT_EQ("", check(bytes.data(), bytes.size()));
  }
}

TEST(FuzzRegressions, DecoderRowsAgreeWithThePlainDecoderAndGiflib) { CheckAll("decoder", CheckDecoderInput); }

// Files here start with the two run bytes, so the two targets' files are not interchangeable.
TEST(FuzzRegressions, WholeProgramRunsEndAsTheDesignSays) { CheckAll("viewer", CheckViewerInput); }

}   // namespace
