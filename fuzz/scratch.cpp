// The scratch folder: one per process, so parallel workers never share a picture file.
#include "scratch.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// Empty until the folder is made, which is how ScratchDir knows its first call.
std::string Folder;

void RemoveFolder() {
  // The file goes first, as rmdir removes only an empty folder.
  unlink((Folder + "/PIC.GIF").c_str());
  rmdir(Folder.c_str());
}

}   // namespace

const std::string& ScratchDir() {
  if (!Folder.empty()) return Folder;
  const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : std::getenv("TMPDIR");
  std::string pattern = std::string(base ? base : "/tmp") + "/viewer-fuzz-XXXXXX";
  // mkdtemp writes the unique name over the X's in place, so pattern then holds the real path.
  if (!mkdtemp(pattern.data())) std::abort();
  Folder = pattern;
  std::atexit(RemoveFolder);
  return Folder;
}

bool WriteScratchPicture(const uint8_t* data, size_t size) {
  const std::string path = ScratchDir() + "/PIC.GIF";
  int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (descriptor < 0) return false;
  bool ok = true;
  // write may take fewer bytes than asked, so the rest is offered again.
  while (ok && size > 0) {
    ssize_t written = write(descriptor, data, size);
    ok = written > 0;
    if (ok) {
      data += written;
      size -= size_t(written);
    }
  }
  return close(descriptor) == 0 && ok;
}
