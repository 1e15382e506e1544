/*
 * Gives a test its own directory: the constructor creates it, the file methods join relative names
 * to path_, and the destructor deletes the whole tree. The helpers for inode numbers and file
 * times create their files through Write too.
 */
#include "support/temp_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "viewer-test-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so pattern holds the real name only after this
  // call.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // With an error code passed, a failed removal is not thrown out of the destructor, which would
  // end the program.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

std::string TempDir::Write(const std::string& relative, const std::string& bytes) const {
  fs::path full = fs::path(path_) / relative;
  fs::create_directories(full.parent_path());
  std::ofstream out(full, std::ios::binary);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  return full.string();
}

std::string TempDir::Write(const std::string& relative, const std::vector<unsigned char>& bytes) const {
  return Write(relative, std::string(bytes.begin(), bytes.end()));
}

static uint64_t InodeOf(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? uint64_t(info.st_ino) : 0;
}

bool TempDir::SaveAgainUnderTheSameInode(const std::string& relative, const std::string& bytes) const {
  const std::string path = (fs::path(path_) / relative).string();
  const std::string folder = fs::path(path).parent_path().string();
  const uint64_t old = InodeOf(path);
  std::vector<std::string> holders;
  for (int i = 0; i < 4096; ++i) {
    holders.push_back(folder + "/.holder" + std::to_string(i));
    const int descriptor = open(holders.back().c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (descriptor >= 0) close(descriptor);
    // A holder numbered above the old file shows that the lower free numbers are used up. With old
    // number 50 and 47 and 60 free, the holders take 47, then 60, and the loop stops.
    if (InodeOf(holders.back()) > old) break;
  }
  // Only the last holder goes before the new file is written; the others keep the lower numbers
  // occupied until it exists.
  unlink(holders.back().c_str());
  unlink(path.c_str());
  Write(relative, bytes);
  for (const std::string& holder : holders) unlink(holder.c_str());
  return InodeOf(path) == old;
}

void TempDir::PassFileSystemTick() const {
  const std::string tick = Write(".tick", "0");
  struct stat first, later;
  if (stat(tick.c_str(), &first) != 0) return;
  // Rewrites the file about every millisecond until its modification time changes; a failed stat
  // ends the loop too.
  do {
    usleep(1000);
    Write(".tick", "1");
  } while (stat(tick.c_str(), &later) == 0 && later.st_mtim.tv_sec == first.st_mtim.tv_sec &&
           later.st_mtim.tv_nsec == first.st_mtim.tv_nsec);
  unlink(tick.c_str());
}

bool TempDir::Exists(const std::string& relative) const { return fs::exists(fs::path(path_) / relative); }

std::string TempDir::Read(const std::string& relative) const {
  std::ifstream in(fs::path(path_) / relative, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// FNV-1a over the bytes, written in hex, with the length.
static std::string Checksum(const std::string& bytes) {
  uint64_t hash = 1469598103934665603ull;
  for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
  char text[40];
  std::snprintf(text, sizeof text, "%016llx:%zu", static_cast<unsigned long long>(hash), bytes.size());
  return text;
}

std::map<std::string, std::string> TempDir::Listing() const {
  std::map<std::string, std::string> listing;
  for (const auto& entry : fs::recursive_directory_iterator(path_)) {
    std::string relative = fs::relative(entry.path(), path_).string();
    listing[relative] = entry.is_directory() ? "dir" : Checksum(Read(relative));
  }
  return listing;
}
