// Outputs against inputs. Inputs are told by the host file they are (device and inode), so a
// second name, a link or another spelling of the same path is caught too.
#include "host/outputs.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

OutputStateRecord OutputState;

void OutputStateReset() { OutputState = OutputStateRecord{}; }

using FileKey = std::pair<dev_t, ino_t>;

struct Inputs {
  std::set<FileKey> Files;
  std::vector<std::string> Pictures;   // their host paths, for the snapshot names
};

static bool KeyOf(const std::string& path, FileKey& key, bool& directory) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return false;
  key = {info.st_dev, info.st_ino};
  directory = S_ISDIR(info.st_mode);
  return true;
}

static void AddFile(Inputs& inputs, const std::string& path) {
  FileKey key;
  bool directory = false;
  if (!KeyOf(path, key, directory) || directory) return;
  inputs.Files.insert(key);
  inputs.Pictures.push_back(path);
}

static bool EndsWithGif(const std::string& name) {
  return name.size() >= 4 && strcasecmp(name.c_str() + name.size() - 4, ".gif") == 0;
}

// The GIF files of a folder the program may list (the current one, or one of its -d list).
static void AddFolder(Inputs& inputs, const std::string& folder) {
  DIR* directory = opendir(folder.c_str());
  if (!directory) return;
  while (const dirent* entry = readdir(directory))
    if (EndsWithGif(entry->d_name)) AddFile(inputs, folder + "/" + entry->d_name);
  closedir(directory);
}

// Every part of a ";" list that names a folder: a -d list, with or without its option letter.
static void AddFolderList(Inputs& inputs, const std::string& list) {
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(';', start);
    if (end == std::string::npos) end = list.size();
    const std::string part = list.substr(start, end - start);
    FileKey key;
    bool directory = false;
    if (!part.empty() && KeyOf(part, key, directory) && directory) AddFolder(inputs, part);
    start = end + 1;
  }
}

// What the run may read: each program argument as a file, as it is and with ".gif" added (the
// reader's two tries), the GIF files of the current folder and of every folder an argument
// lists, and the key script file.
static Inputs InputsOf(const HostSettingsRecord& settings) {
  Inputs inputs;
  AddFolder(inputs, ".");
  for (const std::string& argument : settings.ProgramArgs) {
    AddFile(inputs, argument);
    AddFile(inputs, argument + ".gif");
    AddFolderList(inputs, argument);
    if (argument.size() > 2) AddFolderList(inputs, argument.substr(2));
  }
  if (!settings.KeysFile.empty()) AddFile(inputs, settings.KeysFile);
  return inputs;
}

static bool IsInput(const Inputs& inputs, const std::string& path) {
  FileKey key;
  bool directory = false;
  return KeyOf(path, key, directory) && inputs.Files.count(key) != 0;
}

// The names snapshots are written under: four or more digits or "final", then ".png" or ".txt".
static bool IsSnapshotName(const std::string& name) {
  size_t dot = name.size() >= 4 ? name.size() - 4 : 0;
  if (dot == 0 || (name.compare(dot, 4, ".png") != 0 && name.compare(dot, 4, ".txt") != 0)) return false;
  std::string stem = name.substr(0, dot);
  if (stem == "final") return true;
  return stem.size() >= 4 && stem.find_first_not_of("0123456789") == std::string::npos;
}

// A picture of the run that the snapshots into folder could write over; empty when none.
static std::string PictureUnderSnapshotName(const Inputs& inputs, const std::string& folder) {
  FileKey folderKey;
  bool directory = false;
  if (!KeyOf(folder, folderKey, directory) || !directory) return "";
  for (const std::string& picture : inputs.Pictures) {
    size_t slash = picture.rfind('/');
    std::string parent = slash == std::string::npos ? "." : picture.substr(0, slash == 0 ? 1 : slash);
    std::string name = slash == std::string::npos ? picture : picture.substr(slash + 1);
    FileKey parentKey;
    if (IsSnapshotName(name) && KeyOf(parent, parentKey, directory) && parentKey == folderKey) return picture;
  }
  return "";
}

bool OutputsSpareInputs(const HostSettingsRecord& settings, std::string& error) {
  if (settings.TraceFile.empty() && settings.RecordFile.empty() && settings.GifFile.empty() &&
      settings.SnapshotDir.empty())
    return true;
  const Inputs inputs = InputsOf(settings);
  const std::pair<const char*, const std::string*> files[] = {
      {"--trace", &settings.TraceFile}, {"--record", &settings.RecordFile}, {"--gif", &settings.GifFile}};
  for (const auto& [option, path] : files) {
    if (path->empty() || !IsInput(inputs, *path)) continue;
    error = std::string("viewer: ") + option + ": " + *path + " is a file this run reads; name another file";
    return false;
  }
  if (settings.SnapshotDir.empty()) return true;
  const std::string picture = PictureUnderSnapshotName(inputs, settings.SnapshotDir);
  if (picture.empty()) return true;
  error = "viewer: --snapshots: " + settings.SnapshotDir + " holds " + picture +
          ", a picture of this run that a snapshot would replace; name another directory";
  return false;
}

void OutputFailed(const char* option, const std::string& path, int errnoValue) {
  OutputFailed(option, path, std::string(std::strerror(errnoValue)));
}

void OutputFailed(const char* option, const std::string& path, const std::string& reason) {
  OutputState.Failed = true;
  bool& said = std::strcmp(option, "--trace") == 0    ? OutputState.TraceSaid
               : std::strcmp(option, "--record") == 0 ? OutputState.RecordSaid
               : std::strcmp(option, "--gif") == 0    ? OutputState.GifSaid
                                                      : OutputState.SnapshotsSaid;
  if (said) return;
  said = true;
  std::fprintf(stderr, "viewer: %s: cannot write %s: %s\n", option, path.c_str(), reason.c_str());
}

int StatusAfterOutputs(int programStatus) {
  return programStatus == 0 && OutputState.Failed ? HostOutputFailed : programStatus;
}

// The permissions a new file gets: asked once, since asking sets the mask for a moment.
static mode_t NewFileMode() {
  static const mode_t mode = [] {
    const mode_t mask = umask(0);
    umask(mask);
    return mode_t(0666 & ~mask);
  }();
  return mode;
}

bool WriteReplacing(const std::string& path, const std::function<bool(std::FILE* file)>& write) {
  std::string temporary = path + ".XXXXXX";
  const int descriptor = mkstemp(temporary.data());
  if (descriptor < 0) return false;
  fchmod(descriptor, NewFileMode());
  std::FILE* file = fdopen(descriptor, "wb");   // the empty file as made, not cut again
  bool written = false;
  try {
    written = file && write(file);
  } catch (...) {   // memory ran out while writing: no half file stays beside path
    if (file) std::fclose(file);
    unlink(temporary.c_str());
    throw;
  }
  if (file ? std::fclose(file) != 0 : close(descriptor) != 0) written = false;
  // The old file goes before the rename: ext4 writes a file renamed over another out to the disk
  // at once (its guard against an empty file after a crash), a third of a 1024 x 768 snapshot's
  // time; the new file is whole before the old one goes.
  if (written && (unlink(path.c_str()) == 0 || errno == ENOENT) && rename(temporary.c_str(), path.c_str()) == 0)
    return true;
  const int saved = errno;
  unlink(temporary.c_str());
  errno = saved;
  return false;
}
