// The folder a run from the desktop entry starts in.
#include "host/frontend/window/window_start_folder.h"

#include <dirent.h>
#include <strings.h>
#include <cstring>

#include "host/output/png/capture_files.h"

bool FolderHasGif(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return false;
  bool found = false;
  while (const dirent* entry = found ? nullptr : readdir(dir)) {
    const size_t length = std::strlen(entry->d_name);
    // The length test keeps the offset from going below zero and passes over a bare ".gif";
    // "a.GIF" has 5 characters, so the comparison starts at offset 1 and matches.
    found = length > 4 && strcasecmp(entry->d_name + length - 4, ".gif") == 0 && entry->d_type != DT_DIR;
  }
  closedir(dir);
  return found;
}

std::string DesktopStartFolder(const std::vector<std::string>& programArgs) {
  if (!programArgs.empty() || FolderHasGif(".")) return "";
  const std::string pictures = CaptureFolder("");
  // "." is the current folder, already searched above without finding a GIF, so it becomes the
  // empty answer: stay.
  return pictures == "." ? "" : pictures;
}
