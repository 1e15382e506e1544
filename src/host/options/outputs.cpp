// Outputs against inputs. Inputs are told by the host file they are (device and inode), so a
// second name, a link or another spelling of the same path is caught too.
#include "host/options/outputs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <set>
#include <utility>
#include <vector>

#include "host/common/quoted.h"
#include "pc/pc.h"
#include "shell/startup.h"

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

// The program's own names for what it may read, resolved as the PC's DOS resolves them: each
// file a play-list argument opens, each "*.GIF" entry of each directory the file list searches
// (aliases included), on a PC as the run will start it.
static void AddProgramInput(void* context, ProgramInput kind, const char* name) {
  Inputs& inputs = *static_cast<Inputs*>(context);
  std::string hostPath;
  if (kind == ProgramInput::File) {
    if (PcHostPathOf(name, hostPath)) AddFile(inputs, hostPath);
    return;
  }
  std::vector<std::string> matches;
  PcHostMatches(name, "*.GIF", matches);
  for (const std::string& match : matches) AddFile(inputs, match);
}

static Inputs InputsOf(const HostSettingsRecord& settings, const PcConfig& config) {
  Inputs inputs;
  std::vector<std::string> args = {"VIEWER"};
  args.insert(args.end(), settings.ProgramArgs.begin(), settings.ProgramArgs.end());
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  PcReset(config);
  VisitProgramInputs(int(args.size()), argv.data(), AddProgramInput, &inputs);
  if (!settings.KeysFile.empty()) AddFile(inputs, settings.KeysFile);
  return inputs;
}

static bool IsInput(const Inputs& inputs, const std::string& path) {
  FileKey key;
  bool directory = false;
  return KeyOf(path, key, directory) && inputs.Files.count(key) != 0;
}

// A character device (a terminal, /dev/null, /dev/stdout) is written to, never replaced.
static bool IsCharacterDevice(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}

// Whether path is a regular file that begins with a GIF signature.
static bool BeginsLikeAGif(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  char signature[4] = {};
  const bool gif = std::fread(signature, 1, 4, file) == 4 && std::memcmp(signature, "GIF8", 4) == 0;
  std::fclose(file);
  return gif;
}

// The names snapshots are written under: four or more digits or "final", then ".png" or ".txt".
static bool IsSnapshotName(const std::string& name) {
  size_t dot = name.size() >= 4 ? name.size() - 4 : 0;
  if (dot == 0 || (name.compare(dot, 4, ".png") != 0 && name.compare(dot, 4, ".txt") != 0)) return false;
  std::string stem = name.substr(0, dot);
  if (stem == "final") return true;
  return stem.size() >= 4 && stem.find_first_not_of("0123456789") == std::string::npos;
}

// The name in folder of a picture of the run that a snapshot could write over; empty when none.
static std::string PictureUnderSnapshotName(const Inputs& inputs, const std::string& folder) {
  FileKey folderKey;
  bool directory = false;
  if (!KeyOf(folder, folderKey, directory) || !directory) return "";
  for (const std::string& picture : inputs.Pictures) {
    size_t slash = picture.rfind('/');
    std::string parent = slash == std::string::npos ? "." : picture.substr(0, slash == 0 ? 1 : slash);
    std::string name = slash == std::string::npos ? picture : picture.substr(slash + 1);
    FileKey parentKey;
    if (IsSnapshotName(name) && KeyOf(parent, parentKey, directory) && parentKey == folderKey) return name;
  }
  return "";
}

// The first bytes of the regular file under path (a link followed), up to limit; false when it is
// no regular file or cannot be read.
static bool ReadStart(const std::string& path, size_t limit, std::string& bytes) {
  const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (file < 0) return false;
  struct stat info;
  bytes.assign(limit, '\0');
  const ssize_t got = fstat(file, &info) == 0 && S_ISREG(info.st_mode) ? read(file, bytes.data(), limit) : -1;
  close(file);
  bytes.resize(got > 0 ? size_t(got) : 0);
  return got >= 0;
}

static uint32_t BigEndian32(const std::string& bytes, size_t at) {
  return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
         uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
}

// Whether bytes begin a PNG with the snapshot's mark among the chunks before its image data.
static bool CarriesSnapshotMark(const std::string& bytes) {
  if (bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return false;
  for (size_t at = 8; at + 8 <= bytes.size();) {
    const uint32_t length = BigEndian32(bytes, at);
    const std::string_view type(&bytes[at + 4], 4);
    if (type == "IDAT" || length > bytes.size()) return false;
    if (type == "tEXt" && length == SnapshotMark.size() && bytes.compare(at + 8, length, SnapshotMark) == 0)
      return true;
    at += 12 + size_t(length);
  }
  return false;
}

// Whether bytes are the rows of one text screen as a snapshot writes them: 25 to 60 rows, each of
// 40, 80 or 132 characters (any byte, a cell may hold code 10) and a line end.
static bool HasTextScreenShape(const std::string& bytes) {
  for (const size_t width : {40u, 80u, 132u}) {
    const size_t rows = bytes.size() / (width + 1);
    if (rows < 25 || rows > 60 || bytes.size() != rows * (width + 1)) continue;
    size_t row = 1;
    while (row <= rows && bytes[row * (width + 1) - 1] == '\n') ++row;
    if (row > rows) return true;
  }
  return false;
}

// Whether the file under path is a snapshot an earlier run wrote under name (the file may have
// been moved aside since), which a snapshot may replace.
static bool IsOwnSnapshot(const std::string& path, const std::string& name) {
  std::string bytes;
  const bool text = name.size() >= 4 && name.compare(name.size() - 4, 4, ".txt") == 0;
  if (!ReadStart(path, text ? 132 * 61 + 1 : 4096, bytes)) return false;
  return text ? HasTextScreenShape(bytes) : CarriesSnapshotMark(bytes);
}

// A file of folder under a snapshot's name that a snapshot would replace but may not (a GIF, or
// another file that is not a snapshot an earlier run wrote); empty when none.
static std::string ForeignUnderSnapshotName(const std::string& folder, bool& gif) {
  DIR* directory = opendir(folder.c_str());
  if (!directory) return "";
  std::string found;
  while (const dirent* entry = readdir(directory)) {
    const std::string path = folder + "/" + entry->d_name;
    struct stat info;
    if (!IsSnapshotName(entry->d_name) || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    gif = BeginsLikeAGif(path);
    if (gif || !IsOwnSnapshot(path, path)) {
      found = entry->d_name;
      break;
    }
  }
  closedir(directory);
  return found;
}

bool AnchorOutputPaths(HostSettingsRecord& settings) {
  std::vector<char> here(PATH_MAX);
  if (!getcwd(here.data(), here.size())) return false;
  for (std::string* path :
       {&settings.SnapshotDir, &settings.TraceFile, &settings.RecordFile, &settings.GifFile, &settings.KeysFile})
    if (!path->empty() && (*path)[0] != '/') *path = std::string(here.data()) + "/" + *path;
  return true;
}

bool OutputsSpareInputs(const HostSettingsRecord& settings, const PcConfig& config, std::string& error) {
  if (settings.TraceFile.empty() && settings.RecordFile.empty() && settings.GifFile.empty() &&
      settings.SnapshotDir.empty())
    return true;
  const Inputs inputs = InputsOf(settings, config);
  const std::pair<const char*, const std::string*> files[] = {
      {"--trace", &settings.TraceFile}, {"--record", &settings.RecordFile}, {"--gif", &settings.GifFile}};
  for (const auto& [option, path] : files) {
    if (path->empty() || IsCharacterDevice(*path)) continue;
    if (IsInput(inputs, *path)) {
      error = std::string("viewer: ") + option + ": " + QuotedWhenNeeded(*path) +
              " is a file this run reads; name another file";
      return false;
    }
    if (BeginsLikeAGif(*path)) {
      error = std::string("viewer: ") + option + ": " + QuotedWhenNeeded(*path) +
              " is a GIF picture, which an output never replaces; name another file";
      return false;
    }
  }
  if (settings.SnapshotDir.empty()) return true;
  const std::string picture = PictureUnderSnapshotName(inputs, settings.SnapshotDir);
  bool gif = false;
  const std::string foreign = picture.empty() ? ForeignUnderSnapshotName(settings.SnapshotDir, gif) : "";
  if (picture.empty() && foreign.empty()) return true;
  error = "viewer: --snapshots: " + QuotedWhenNeeded(settings.SnapshotDir) + " holds " +
          QuotedWhenNeeded(picture.empty() ? foreign : picture) +
          (!picture.empty() ? ", a picture of this run that a snapshot would replace"
           : gif            ? ", a GIF picture that a snapshot would replace"
                            : ", a file that is not a snapshot, which a snapshot would replace") +
          "; name another directory";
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

static bool IsRegular(int file) {
  struct stat info;
  return fstat(file, &info) == 0 && S_ISREG(info.st_mode);
}

int OpenOutputCut(const std::string& path) {
  // Open for reading too, so the start of a regular file can be looked at; anything else (a
  // device, a FIFO) is opened again for writing only, as fopen's "w" opens it.
  int file = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
  if (file >= 0 && !IsRegular(file)) {
    close(file);
    file = -1;
  }
  if (file < 0) {
    // without waiting: a FIFO that nothing reads is refused at once (ENXIO) instead of holding
    // the run up; the descriptor then blocks as any other
    file = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (file >= 0) fcntl(file, F_SETFL, fcntl(file, F_GETFL) & ~O_NONBLOCK);
    if (file < 0 || !IsRegular(file)) return file;
    close(file);   // a regular file that cannot be read: whether it is a GIF cannot be told
    errno = EACCES;
    return -1;
  }
  char signature[4] = {};
  if (pread(file, signature, 4, 0) == 4 && std::memcmp(signature, "GIF8", 4) == 0) {
    close(file);
    errno = EEXIST;
    return -1;
  }
  if (ftruncate(file, 0) == 0) return file;
  const int error = errno;
  close(file);
  errno = error;
  return -1;
}

std::FILE* OpenOutputFile(const std::string& path) {
  const int file = OpenOutputCut(path);
  std::FILE* stream = file >= 0 ? fdopen(file, "w") : nullptr;
  if (file >= 0 && !stream) close(file);
  return stream;
}

// A character device is written to where it is: replaced by a file, it would be gone.
static bool WriteToDevice(const std::string& path, const std::function<bool(std::FILE* file)>& write) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool written = write(file);
  if (std::fclose(file) != 0) written = false;
  return written;
}

// The test seam of the replacement's steps, and the serial of its private names.
struct ReplaceRecord {
  void (*Hook)(void* context, const std::string& path, ReplaceStep step) = nullptr;
  void* Context = nullptr;
  unsigned AsideSerial = 0;   // for the names an old file is moved aside to
  bool NoReplaceRenamesRefused = false;
};
static ReplaceRecord Replace;

void SetReplaceHook(void (*hook)(void* context, const std::string& path, ReplaceStep step), void* context) {
  Replace.Hook = hook;
  Replace.Context = context;
}

void SetNoReplaceRenamesRefused(bool refused) { Replace.NoReplaceRenamesRefused = refused; }

void ReplaceStepReached(const std::string& path, ReplaceStep step) {
  if (Replace.Hook) Replace.Hook(Replace.Context, path, step);
}

// A plain rename onto to once a look finds no entry there: EEXIST when one does.
static int RenameAfterLook(const std::string& from, const std::string& to) {
  struct stat info;
  if (lstat(to.c_str(), &info) == 0) {
    errno = EEXIST;
    return -1;
  }
  return rename(from.c_str(), to.c_str());
}

// The rename that never replaces an entry, where the file system has one: 1 when it has none
// (EINVAL from some network and FUSE file systems), else renameat2's result.
static int NoReplaceRename([[maybe_unused]] const std::string& from, [[maybe_unused]] const std::string& to) {
#if defined(__linux__) && defined(RENAME_NOREPLACE)
  if (Replace.NoReplaceRenamesRefused) return 1;
  const int renamed = renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
  return renamed != 0 && errno == EINVAL ? 1 : renamed;
#else   // the page's file system, which no other program shares
  return 1;
#endif
}

// A rename that never replaces an entry: EEXIST when the name to is taken. Without such renames, a
// file takes the name by a hard link, which never replaces, and leaves the name from (a name of
// the run's own); a folder, or a file where links cannot be made, by a rename after a look.
static int RenameOntoFreeName(const std::string& from, const std::string& to) {
  if (const int renamed = NoReplaceRename(from, to); renamed != 1) return renamed;
  struct stat info;
  if (lstat(from.c_str(), &info) != 0) return -1;
  if (S_ISDIR(info.st_mode)) return RenameAfterLook(from, to);
  if (link(from.c_str(), to.c_str()) != 0) return errno == EEXIST ? -1 : RenameAfterLook(from, to);
  unlink(from.c_str());
  return 0;
}

// A rename onto a private name of the run's own that no entry has, which only this process makes:
// without renames that never replace, a plain rename after a look is as safe.
static int RenameOntoPrivateName(const std::string& from, const std::string& to) {
  const int renamed = NoReplaceRename(from, to);
  return renamed != 1 ? renamed : RenameAfterLook(from, to);
}

// Whether the entry under path is a folder (not a link to one), setting errno to EISDIR if so.
static bool IsFolder(const std::string& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  errno = EISDIR;
  return true;
}

// Moves the file under path to a name beside it that no entry has, never over another entry;
// aside is empty when it could not be moved.
static bool MoveAside(const std::string& path, std::string& aside) {
  for (int tries = 0; tries < 100; ++tries) {
    aside = path + ".old-" + std::to_string(getpid()) + "-" + std::to_string(++Replace.AsideSerial);
    if (RenameOntoPrivateName(path, aside) == 0) return true;
    if (errno != EEXIST) break;
  }
  aside.clear();
  return false;
}

// Whether the entry under path is the file open as descriptor (a link to it is not).
static bool NamesOpenFile(const std::string& path, int descriptor) {
  struct stat named, open;
  return lstat(path.c_str(), &named) == 0 && fstat(descriptor, &open) == 0 && named.st_dev == open.st_dev &&
         named.st_ino == open.st_ino;
}

bool RemoveOwnFile(const std::string& path, int descriptor) {
  ReplaceStepReached(path, ReplaceStep::Checked);
  std::string aside;
  if (!MoveAside(path, aside)) return false;
  ReplaceStepReached(path, ReplaceStep::MovedAside);
  if (NamesOpenFile(aside, descriptor)) return unlink(aside.c_str()) == 0;
  RenameOntoFreeName(aside, path);   // another program's file goes back (both stay if the name was taken again)
  errno = EEXIST;
  return false;
}

bool ReplaceOwnFile(const std::string& temporary, const std::string& path, int descriptor) {
  ReplaceStepReached(path, ReplaceStep::Checked);
  std::string aside;
  if (!MoveAside(path, aside)) return errno == ENOENT && RenameOntoFreeName(temporary, path) == 0;
  ReplaceStepReached(path, ReplaceStep::MovedAside);
  if (!NamesOpenFile(aside, descriptor)) {
    RenameOntoFreeName(aside, path);   // another program's file goes back (both stay if the name was taken again)
    errno = EEXIST;
    return false;
  }
  if (RenameOntoFreeName(temporary, path) != 0) {
    const int saved = errno;
    RenameOntoFreeName(aside, path);
    errno = saved;
    return false;
  }
  unlink(aside.c_str());
  return true;
}

// Gives the written temporary the name path by renames onto free names only: ext4 writes a file
// renamed over another out to the disk at once (its guard against an empty file after a crash), a
// third of a 1024 x 768 snapshot's time, and a rename over a name would replace whatever another
// program put there since the look. An old file under path is moved aside and looked at there: an
// old snapshot is removed once the new file has its name, anything else goes back.
static bool TakeTheName(const std::string& temporary, const std::string& path) {
  if (RenameOntoFreeName(temporary, path) == 0) return true;
  std::string aside;
  if (errno != EEXIST || IsFolder(path) || !MoveAside(path, aside)) return false;
  ReplaceStepReached(path, ReplaceStep::MovedAside);
  const bool folder = IsFolder(aside);
  if (folder ||
      !IsOwnSnapshot(aside, path)) {   // back under its name, unless that was taken again meanwhile: both stay
    RenameOntoFreeName(aside, path);
    errno = folder ? EISDIR : EEXIST;
    return false;
  }
  const bool placed = RenameOntoFreeName(temporary, path) == 0;
  const int saved = errno;
  unlink(aside.c_str());   // the old file, which the new one was to replace
  errno = saved;
  return placed;
}

bool WriteReplacing(const std::string& path, const std::function<bool(std::FILE* file)>& write) {
  if (IsCharacterDevice(path)) return WriteToDevice(path, write);
  struct stat info;
  if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && !IsOwnSnapshot(path, path)) {
    errno = EEXIST;
    return false;
  }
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
  if (written) ReplaceStepReached(path, ReplaceStep::Checked);
  if (written && TakeTheName(temporary, path)) return true;
  const int saved = errno;
  unlink(temporary.c_str());
  errno = saved;
  return false;
}
