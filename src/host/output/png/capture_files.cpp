// Capture folders and names, and the PNG written under a name claimed with O_EXCL.
#include "host/output/png/capture_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "host/options/outputs.h"
#include "host/output/png/png_file.h"

static bool IsFolder(const std::string& path) {
  struct stat info;
  return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The value of XDG_PICTURES_DIR in a user-dirs.dirs file: "$HOME/..." or an absolute path in
// double quotes; empty when the file or the line is not there.
static std::string PicturesEntry(const std::string& file, const std::string& home) {
  std::ifstream in(file);
  const std::string key = "XDG_PICTURES_DIR=\"";
  for (std::string line; std::getline(in, line);) {
    if (line.compare(0, key.size(), key) != 0) continue;
    const size_t end = line.rfind('"');
    if (end < key.size()) return "";
    std::string value = line.substr(key.size(), end - key.size());
    if (value.compare(0, 5, "$HOME") == 0) value = home + value.substr(5);
    return value.empty() || value[0] != '/' ? "" : value;
  }
  return "";
}

std::string PicturesFolder(const std::string& home, const std::string& configHome) {
  const std::string config = !configHome.empty() ? configHome : home.empty() ? "" : home + "/.config";
  if (!config.empty()) {
    const std::string named = PicturesEntry(config + "/user-dirs.dirs", home);
    if (IsFolder(named)) return named;
  }
  if (!home.empty() && IsFolder(home + "/Pictures")) return home + "/Pictures";
  return ".";
}

std::string CaptureFolder(const std::string& snapshotDir) {
  if (!snapshotDir.empty()) return snapshotDir;
  const char* home = std::getenv("HOME");
  const char* config = std::getenv("XDG_CONFIG_HOME");
  return PicturesFolder(home ? home : "", config ? config : "");
}

// Creates the first free capture name in folder; the open file, or -1.
static int ClaimCaptureFile(const std::string& folder, std::time_t when, std::string& name) {
  std::tm local{};
  localtime_r(&when, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "viewer-%Y%m%d-%H%M%S", &local);
  for (int n = 1; n < 10000; ++n) {
    name = std::string(stamp) + (n == 1 ? "" : "-" + std::to_string(n)) + ".png";
    const int fd = open((folder + "/" + name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

CaptureResult ClaimCaptureName(const std::string& folder, std::time_t when, std::string& name) {
  const int fd = ClaimCaptureFile(folder, when, name);
  if (fd < 0) return CaptureResult::Failed;
  close(fd);
  return CaptureResult::Ok;
}

// Whether the entry under path is still the file open as fd.
static bool StillNames(const std::string& path, int fd) {
  struct stat named, open;
  return lstat(path.c_str(), &named) == 0 && fstat(fd, &open) == 0 && named.st_dev == open.st_dev &&
         named.st_ino == open.st_ino;
}

// Writes the PNG into the file claimed, through the descriptor the claim opened, so a file another
// program puts under the name meanwhile is never written; one that could not be written is
// removed again, if the name still names it. A capture whose name was taken from it has failed.
template <class Image>
static CaptureResult Save(const std::string& folder, const Image& image, std::string& name) {
  const int claimed = ClaimCaptureFile(folder, std::time(nullptr), name);
  if (claimed < 0) return CaptureResult::Failed;
  const std::string path = folder + "/" + name;
  ReplaceStepReached(path, ReplaceStep::Checked);
  const int copy = dup(claimed);
  std::FILE* file = copy >= 0 ? fdopen(copy, "wb") : nullptr;
  bool written = file && WritePng(file, image) == PngResult::Ok;
  int error = errno ? errno : EIO;
  if (file ? std::fclose(file) != 0 : copy >= 0 && close(copy) != 0) written = false;
  if (written && !StillNames(path, claimed)) {
    written = false;
    error = EEXIST;
  } else if (!written) {
    RemoveOwnFile(path, claimed);
  }
  close(claimed);
  errno = error;
  return written ? CaptureResult::Ok : CaptureResult::Failed;
}

CaptureResult SaveCapture(const std::string& folder, const IndexedScreen& screen, std::string& name) {
  return Save(folder, screen, name);
}

CaptureResult SaveCapture(const std::string& folder, const ScreenImage& image, std::string& name) {
  return Save(folder, image, name);
}
