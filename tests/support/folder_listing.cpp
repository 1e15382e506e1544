/*
 * Walks a folder tree recursively and maps each entry's path, relative to the root, to a fixed
 * word for a folder or a hash and size for a file, so that two such maps can be compared directly.
 */
#include "support/folder_listing.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

// FNV-1a over the file's bytes, with its size: enough to see any change a run could make.
static std::string Checksum(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  uint64_t hash = 1469598103934665603ull;
  for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
  // Sixteen hex digits, a colon and at most 20 decimal digits, with the terminator, need 38
  // characters, so the buffer never truncates.
  char text[48];
  std::snprintf(text, sizeof text, "%016llx:%zu", static_cast<unsigned long long>(hash), bytes.size());
  return text;
}

std::map<std::string, std::string> FolderListing(const std::string& path) {
  std::map<std::string, std::string> listing;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(path)) {
    const std::string name = fs::relative(entry.path(), path).string();
    listing[name] = entry.is_directory() ? "folder" : Checksum(entry.path());
  }
  return listing;
}
