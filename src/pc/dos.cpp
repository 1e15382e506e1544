// DOS file services over the host file system: the handle table, directory searches, the current
// directory, and the power-on state of DOS (interrupt vectors, the EMS device header).
#include "pc/dos.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "pc/devices.h"
#include "pc/dos_names.h"
#include "pc/ems_manager.h"
#include "pc/memory.h"
#include "pc/pc.h"
#include "pc/test_hooks.h"

constexpr uint16_t FirstHandle = 5;    // 0-4 are the standard devices
constexpr uint16_t HandleLimit = 20;   // the handle table of one program
constexpr int MaxSearches = 8;

struct OpenFile {
  int Descriptor = -1;
  DosFileId Id;   // which host file it is, taken at the open: a descriptor stays with its file
  // Where reads go on from (each read asks for its bytes there, so a seek is only this number),
  // and the file's length when it was last looked at (the open or a seek from the end): a read
  // that comes back short exactly there has found the end.
  off_t Position = 0;
  off_t Size = 0;
};

// One directory search: the names that match, found at find first, looked at and handed out one
// by one; dot-files count as hidden and are never listed.
struct Search {
  bool Active = false;
  uint32_t Started = 0;   // for reusing the oldest slot
  int Folder =
      -1;   // the directory, open while the search runs: a link or an entry of unknown type is looked at through it
  uint64_t Device = 0;   // the directory's device, which the files its entries name are on
  uint16_t Attributes = 0;
  std::vector<DosName> Candidates;
  size_t Next = 0;
};

struct DosRecord {
  std::string CurrentDir;   // host path, absolute
  // DosCurrentDir's text and the host path it was made for: a directory keeps its DOS names for
  // as long as the PC runs, so the text is made again only when the directory changes.
  std::string DosFormDir;
  std::string DosForm;
  OpenFile Files[HandleLimit];
  Search Searches[MaxSearches];
  uint32_t SearchCount = 0;
  void (*SearchHook)(void* context, const char* hostDirectory) = nullptr;
  void* SearchHookContext = nullptr;
  void (*DeleteHook)(void* context, const char* hostPath, DosDeleteStep step) = nullptr;
  void* DeleteHookContext = nullptr;
  uint32_t AsideSerial = 0;               // for the private names a delete moves a file to
  bool NoReplaceRenamesRefused = false;   // a test's file system without renames that never replace
  FoundEntry Opening;                     // where the last open looked first, its storage kept for the next
};
static DosRecord Dos;

// Where unused interrupt vectors point: one IRET in the DOS data area.
constexpr uint16_t IdleVectorSegment = 0x0070;
constexpr uint16_t IdleVectorOffset = 0x0100;

void DosSetVector(uint8_t number, FarAddress address) {
  FarWrite16(0, uint16_t(number * 4), address.Offset);
  FarWrite16(0, uint16_t(number * 4 + 2), address.Segment);
}

static void EndSearch(Search& search) {
  if (search.Folder >= 0) close(search.Folder);
  search = Search{};
}

static void CloseAll() {
  for (OpenFile& file : Dos.Files) {
    if (file.Descriptor >= 0) close(file.Descriptor);
    file.Descriptor = -1;
  }
  for (Search& search : Dos.Searches) EndSearch(search);
}

void DosReset(const PcConfig& config) {
  CloseAll();
  Dos = DosRecord{};
  DosNamesReset();
  DosConsoleReset();
  std::string start = config.StartDir;
  if (start.empty()) {
    char buffer[PATH_MAX];
    start = getcwd(buffer, sizeof buffer) ? buffer : "/";
  }
  char resolved[PATH_MAX];
  Dos.CurrentDir = realpath(start.c_str(), resolved) ? resolved : "/";
  FarWrite8(IdleVectorSegment, IdleVectorOffset, 0xCF);
  for (int number = 0; number < 256; ++number)
    DosSetVector(uint8_t(number), FarAddress{IdleVectorSegment, IdleVectorOffset});
}

FarAddress DosGetVector(uint8_t number) {
  return FarAddress{FarRead16(0, uint16_t(number * 4 + 2)), FarRead16(0, uint16_t(number * 4))};
}

static OpenFile* FileOf(uint16_t handle) {
  if (handle < FirstHandle || handle >= HandleLimit) return nullptr;
  OpenFile& file = Dos.Files[handle];
  return file.Descriptor >= 0 ? &file : nullptr;
}

static int64_t Nanoseconds(const struct timespec& time) { return int64_t(time.tv_sec) * 1000000000 + time.tv_nsec; }

// The device and inode only, as a directory entry tells them.
static DosFileId NodeOf(const struct stat& info) { return DosFileId{uint64_t(info.st_dev), uint64_t(info.st_ino)}; }

// The identity of the file info describes, with its birth time where the host tells it (looked up
// again through folder and name: AT_EMPTY_PATH with an empty name for folder itself).
static DosFileId IdentityOf(const struct stat& info, int folder, const char* name, int flags) {
  DosFileId id = NodeOf(info);
  id.Size = int64_t(info.st_size);
  id.ModifiedNs = Nanoseconds(info.st_mtim);
  id.ChangedNs = Nanoseconds(info.st_ctim);
#if defined(__linux__) && defined(STATX_BTIME)
  struct statx extended;
  if (statx(folder, name, flags, STATX_BTIME, &extended) == 0 && (extended.stx_mask & STATX_BTIME))
    id.BornNs = int64_t(extended.stx_btime.tv_sec) * 1000000000 + extended.stx_btime.tv_nsec;
#else
  (void)folder, (void)name, (void)flags;
#endif
  return id;
}

// An open file's type, length and identity in one look: the open's only question to the host.
static bool LookAtOpenFile(int descriptor, bool& regular, off_t& length, DosFileId& id) {
#if defined(__linux__) && defined(STATX_BTIME)
  struct statx x;
  if (statx(descriptor, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &x) != 0) return false;
  auto nanoseconds = [](const struct statx_timestamp& t) { return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec; };
  regular = S_ISREG(x.stx_mode);
  length = off_t(x.stx_size);
  id = DosFileId{uint64_t(makedev(x.stx_dev_major, x.stx_dev_minor)),
                 uint64_t(x.stx_ino),
                 int64_t(x.stx_size),
                 nanoseconds(x.stx_mtime),
                 nanoseconds(x.stx_ctime),
                 (x.stx_mask & STATX_BTIME) ? nanoseconds(x.stx_btime) : 0};
  return true;
#else
  struct stat info;
  if (fstat(descriptor, &info) != 0) return false;
  regular = S_ISREG(info.st_mode);
  length = info.st_size;
  id = IdentityOf(info, descriptor, "", AT_EMPTY_PATH);
  return true;
#endif
}

static int16_t OpenHost(const std::string& hostPath, uint16_t& handle) {
  uint16_t free = FirstHandle;
  while (free < HandleLimit && Dos.Files[free].Descriptor >= 0) ++free;
  if (free == HandleLimit) return DosTooManyFiles;
  // Opened without blocking, so a FIFO without a writer or a device cannot hold the program up;
  // anything but a regular file is then refused, as DOS refuses a directory. The flag stays: it
  // changes nothing for a regular file.
  int descriptor = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (descriptor < 0) return errno == ENOENT ? DosFileNotFound : DosAccessDenied;
  bool regular = false;
  off_t length = 0;
  DosFileId id;
  if (!LookAtOpenFile(descriptor, regular, length, id) || !regular) {
    close(descriptor);
    return DosAccessDenied;
  }
  Dos.Files[free] = OpenFile{descriptor, id, 0, length};
  handle = free;
  return DosOk;
}

// The entry the path most likely leads to is opened straight away, with no look at the disk
// before: an open that succeeds has found it there. One that fails opens what the path leads to
// when each candidate entry is asked for in turn, as a path is resolved for every other call.
static int16_t OpenPath(const char* path, uint16_t& handle) {
  FoundEntry& likely = Dos.Opening;
  int16_t result = ResolveTrusted(path, Dos.CurrentDir, likely);
  if (result != DosOk) return result;
  result = OpenHost(likely.Path, handle);
  if (result == DosOk) NameOpened(likely);
  if (result == DosOk || result == DosTooManyFiles) return result;
  std::string hostPath;
  result = ResolvePath(path, Dos.CurrentDir, hostPath);
  return result == DosOk ? OpenHost(hostPath, handle) : result;
}

int16_t DosOpen(const char* path, uint16_t& handle) {
  const int16_t result = OpenPath(path, handle);
  PcTrace("open %s %s", path, result == DosOk ? "ok" : "fail");
  return result;
}

int16_t DosRead(uint16_t handle, void* buffer, uint16_t count, uint16_t& done) {
  done = 0;
  OpenFile* file = FileOf(handle);
  if (!file) return DosBadHandle;
  uint8_t* bytes = static_cast<uint8_t*>(buffer);
  // A short read at the length the file had is its end, and not asked again; one elsewhere (a
  // file system that gives less, a file that grew) reads on until a read gives nothing.
  while (done < count) {
    const ssize_t wanted = count - done;
    const ssize_t got = pread(file->Descriptor, bytes + done, size_t(wanted), file->Position);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return DosAccessDenied;
    done = uint16_t(done + got);
    file->Position += got;
    if (got == 0 || (got < wanted && file->Position == file->Size)) break;
  }
  return DosOk;
}

int16_t DosWrite(uint16_t handle, const void* buffer, uint16_t count) {
  const char* text = static_cast<const char*>(buffer);
  if (handle == 2 && Pc.Front.ErrorOutput) {
    Pc.Front.ErrorOutput(Pc.Front.Context, text, count);
    return DosOk;
  }
  if (handle == 1 || handle == 2) {
    std::FILE* stream = handle == 1 ? stdout : stderr;
    std::fwrite(text, 1, count, stream);
    std::fflush(stream);
    return DosOk;
  }
  return FileOf(handle) ? DosAccessDenied : DosBadHandle;   // files are open for reading only
}

int16_t DosClose(uint16_t handle) {
  OpenFile* file = FileOf(handle);
  if (!file) return DosBadHandle;
  close(file->Descriptor);
  file->Descriptor = -1;
  return DosOk;
}

int16_t DosSeek(uint16_t handle, uint8_t origin, int32_t offset, uint32_t& position) {
  OpenFile* file = FileOf(handle);
  if (!file) return DosBadHandle;
  if (origin > 2) return DosInvalidFunction;
  off_t base = 0;
  if (origin == 1) base = file->Position;
  if (origin == 2) {
    struct stat info;
    if (fstat(file->Descriptor, &info) != 0) return DosAccessDenied;
    base = file->Size = info.st_size;
  }
  off_t target = base + offset;
  // A position before the start or beyond what 32 bits hold is refused; the position stays.
  if (target < 0 || target > off_t(UINT32_MAX)) return DosSeekError;
  file->Position = target;
  position = uint32_t(target);
  return DosOk;
}

int16_t DosPathIdentity(const char* path, DosFileId& id) {
  std::string hostPath;
  int16_t result = ResolvePath(path, Dos.CurrentDir, hostPath);
  struct stat info;
  if (result == DosOk && stat(hostPath.c_str(), &info) != 0) result = DosFileNotFound;
  if (result == DosOk) id = IdentityOf(info, AT_FDCWD, hostPath.c_str(), 0);
  return result;
}

static bool WriteProtected(const struct stat& info) { return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

int16_t DosFileIdentity(uint16_t handle, DosFileId& id) {
  OpenFile* file = FileOf(handle);
  if (!file) return DosBadHandle;
  id = file->Id;
  return DosOk;
}

// What a delete may remove: a regular file with a write permission bit (DOS refuses read-only files).
static int16_t Removable(const struct stat& info) {
  return !S_ISREG(info.st_mode) || WriteProtected(info) ? DosAccessDenied : DosOk;
}

static void DeleteStep(const std::string& hostPath, DosDeleteStep step) {
  if (Dos.DeleteHook) Dos.DeleteHook(Dos.DeleteHookContext, hostPath.c_str(), step);
}

#if defined(__linux__) && defined(RENAME_NOREPLACE)
// A rename in folder that never replaces an entry; EINVAL where the file system has none.
static int RenameNoReplace(int folder, const char* from, const char* to) {
  if (Dos.NoReplaceRenamesRefused) {
    errno = EINVAL;
    return -1;
  }
  return renameat2(folder, from, folder, to, RENAME_NOREPLACE);
}

// Where renames cannot refuse to replace: a plain rename onto the private name to, seen free just
// before (only this process makes such names, so nothing else can take it meanwhile).
static int RenameOntoPrivateName(int folder, const char* from, const char* to) {
  struct stat info;
  if (fstatat(folder, to, &info, AT_SYMLINK_NOFOLLOW) == 0) errno = EEXIST;
  if (errno != ENOENT) return -1;
  return renameat(folder, from, folder, to);
}

// Moves the entry name of folder to a name no entry has, never over another entry; the name tells
// what the file is, should it have to stay there. Empty when the entry could not be moved.
static bool MoveAside(int folder, const std::string& name, std::string& aside) {
  for (int tries = 0; tries < 100; ++tries) {
    aside = "viewer-kept-" + std::to_string(getpid()) + "-" + std::to_string(++Dos.AsideSerial) + "-" + name;
    if (aside.size() > NAME_MAX) aside.resize(NAME_MAX);
    if (RenameNoReplace(folder, name.c_str(), aside.c_str()) == 0) return true;
    if (errno == EINVAL && RenameOntoPrivateName(folder, name.c_str(), aside.c_str()) == 0) return true;
    if (errno != EEXIST) break;
  }
  aside.clear();
  return false;
}

// Gives the entry aside its name again, never over an entry another program has put there since.
// Where renames cannot refuse to replace, a file goes back by a hard link, which never replaces;
// a folder, or a file the host will not link, by a rename once the name is seen free.
static bool PutBack(int folder, const std::string& aside, const std::string& name) {
  if (RenameNoReplace(folder, aside.c_str(), name.c_str()) == 0) return true;
  if (errno != EINVAL) return false;
  if (linkat(folder, aside.c_str(), folder, name.c_str(), 0) == 0) {
    unlinkat(folder, aside.c_str(), 0);
    return true;
  }
  struct stat info;
  return errno != EEXIST && fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT &&
         renameat(folder, aside.c_str(), folder, name.c_str()) == 0;
}

// Whether the entry moved aside is still the file seen: the move changed its change time only.
static int16_t StillTheFileSeen(int folder, const std::string& aside, const DosFileId& seen) {
  struct stat info;
  if (fstatat(folder, aside.c_str(), &info, 0) != 0) return DosFileNotFound;
  DosFileId moved = IdentityOf(info, folder, aside.c_str(), 0);
  moved.ChangedNs = seen.ChangedNs;
  return moved != seen ? DosFileNotFound : Removable(info);
}

// The entry is taken out of its name before the last look, so the file looked at is the file
// removed: one another program puts under the name meanwhile is never touched, and one it put
// there before the move goes back (or, when the name has been taken again, stays aside).
static int16_t RemoveSeen(int folder, const std::string& name, const DosFileId& seen, const std::string& hostPath) {
  std::string aside;
  if (!MoveAside(folder, name, aside)) return errno == ENOENT ? DosFileNotFound : DosAccessDenied;
  DeleteStep(hostPath, DosDeleteStep::MovedAside);
  int16_t result = StillTheFileSeen(folder, aside, seen);
  if (result == DosOk && unlinkat(folder, aside.c_str(), 0) == 0) return DosOk;
  if (result == DosOk) result = DosAccessDenied;
  if (!PutBack(folder, aside, name))   // the name taken: both stay
    PcTrace("kept %s as %s", hostPath.c_str(), aside.c_str());
  return result;
}
#else
// Without a move that cannot replace an entry, the name looked at is removed.
static int16_t RemoveSeen(int folder, const std::string& name, const DosFileId&, const std::string&) {
  return unlinkat(folder, name.c_str(), 0) == 0 ? DosOk : DosAccessDenied;
}
#endif

// Deletes the regular file path names, read-only files refused; with `expected`, only when the
// path still leads to that file. The entry is looked at and removed through its directory, so a
// directory of the path replaced meanwhile does not lead the delete elsewhere.
static int16_t DeleteHost(const char* path, const DosFileId* expected) {
  std::string hostPath;
  int16_t result = ResolvePath(path, Dos.CurrentDir, hostPath);
  if (result != DosOk) return result;
  size_t slash = hostPath.rfind('/');
  std::string directory = slash == 0 ? "/" : hostPath.substr(0, slash);
  std::string name = hostPath.substr(slash + 1);
  int folder = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return DosPathNotFound;
  struct stat info;
  DosFileId seen;
  if (fstatat(folder, name.c_str(), &info, 0) != 0) result = DosFileNotFound;
  else if (seen = IdentityOf(info, folder, name.c_str(), 0); expected && seen != *expected) result = DosFileNotFound;
  else result = Removable(info);
  if (result == DosOk) {
    DeleteStep(hostPath, DosDeleteStep::Checked);
    result = RemoveSeen(folder, name, seen, hostPath);
  }
  close(folder);
  return result;
}

static int16_t TracedDelete(const char* path, const DosFileId* expected) {
  int16_t result = DeleteHost(path, expected);
  PcTrace(result == DosOk ? "delete %s" : "delete %s fail", path);
  return result;
}

int16_t DosDelete(const char* path) { return TracedDelete(path, nullptr); }

int16_t DosDeleteFile(const char* path, const DosFileId& id) { return TracedDelete(path, &id); }

bool PcHostPathOf(const char* dosPath, std::string& hostPath) {
  return ResolvePath(dosPath, Dos.CurrentDir, hostPath) == DosOk;
}

bool PcHostPathFrom(const char* dosBase, const char* dosPath, std::string& hostPath) {
  std::string base;
  return ResolveDirectory(dosBase, "/", base) == DosOk && ResolvePath(dosPath, base, hostPath) == DosOk;
}

void PcHostMatches(const char* dosDirectory, const char* pattern, std::vector<std::string>& hostPaths) {
  std::string directory;
  std::vector<DosName> entries;
  if (ResolveDirectory(dosDirectory, Dos.CurrentDir, directory) != DosOk || !ListDirectory(directory, entries)) return;
  for (const DosName& entry : entries)
    if (!entry.Dos.empty() && MatchPattern(pattern, entry.Dos)) hostPaths.push_back(JoinHost(directory, entry.Host));
}

// The candidates of one search in host-name order: the entries whose DOS name matches the
// pattern and that the directory does not already say are neither files nor directories. An entry
// that needs a look is looked at only when it is handed out.
static void CollectCandidates(const std::string& directory, const std::string& pattern,
                              std::vector<DosName>& candidates) {
  std::vector<DosName> entries;
  if (!ListDirectory(directory, entries)) return;
  for (DosName& entry : entries) {
    if (entry.Dos.empty() || !MatchPattern(pattern, entry.Dos)) continue;
    if (entry.Type != DT_UNKNOWN && entry.Type != DT_REG && entry.Type != DT_DIR && entry.Type != DT_LNK) continue;
    candidates.push_back(std::move(entry));
  }
}

// Fills the transfer area for one candidate: ordinary files, and directories when the attributes
// ask for them (10h); false for anything else. What the directory entry says of its type is
// trusted: only an entry that does not say, or a symbolic link, is looked at (through the
// directory), so a search costs no look at each file.
static bool DescribeMatch(const Search& search, const DosName& entry, DosFindData& found) {
  bool isDirectory = entry.Type == DT_DIR;
  DosFileId id{search.Device, entry.Inode};
  if (entry.Type != DT_REG && entry.Type != DT_DIR) {
    struct stat info;
    if (search.Folder < 0 || fstatat(search.Folder, entry.Host.c_str(), &info, 0) != 0) return false;
    if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) return false;
    isDirectory = S_ISDIR(info.st_mode);
    id = NodeOf(info);
  }
  if (isDirectory && !(search.Attributes & 0x10)) return false;
  std::memcpy(found.Name, entry.Dos.c_str(), entry.Dos.size() + 1);   // at most 12 + 1
  found.Attribute = isDirectory ? 0x10 : 0x20;
  found.Id = id;
  return true;
}

// The search a transfer area names, or null when it names none that still runs. The slot and its
// serial travel in the area, as DOS keeps a search's state in the area itself.
static Search* SearchOf(const DosFindData& found) {
  if (found.Search < 0 || found.Search >= MaxSearches) return nullptr;
  Search& search = Dos.Searches[found.Search];
  return search.Active && search.Started == found.SearchSerial ? &search : nullptr;
}

// The slot for a new search: the one this transfer area is running, else a free one, else the
// oldest (a program may abandon a search without reading it to its end).
static int SearchSlot(const DosFindData& found) {
  if (SearchOf(found)) return found.Search;
  int oldest = 0;
  for (int i = 0; i < MaxSearches; ++i) {
    if (!Dos.Searches[i].Active) return i;
    if (Dos.Searches[i].Started < Dos.Searches[oldest].Started) oldest = i;
  }
  return oldest;
}

int16_t DosFindFirst(const char* pattern, uint16_t attributes, DosFindData& found) {
  std::string directoryPart, name, directory;
  SplitLastComponent(pattern, directoryPart, name);
  int16_t result = ResolveDirectory(directoryPart, Dos.CurrentDir, directory);
  if (result != DosOk) return result;
  if (Dos.SearchHook) Dos.SearchHook(Dos.SearchHookContext, directory.c_str());
  int slot = SearchSlot(found);
  Search& search = Dos.Searches[slot];
  EndSearch(search);
  search.Active = true;
  search.Started = ++Dos.SearchCount;
  search.Folder = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  struct stat folder;
  if (search.Folder >= 0 && fstat(search.Folder, &folder) == 0) search.Device = uint64_t(folder.st_dev);
  search.Attributes = attributes;
  if (!name.empty()) CollectCandidates(directory, name, search.Candidates);
  found.Search = slot;
  found.SearchSerial = search.Started;
  return DosFindNext(found);
}

int16_t DosFindNext(DosFindData& found) {
  Search* search = SearchOf(found);
  if (!search) return DosNoMoreFiles;
  DosFindData next;
  while (search->Next < search->Candidates.size())
    if (DescribeMatch(*search, search->Candidates[search->Next++], next)) {
      next.Search = found.Search;
      next.SearchSerial = found.SearchSerial;
      found = next;
      return DosOk;
    }
  EndSearch(*search);
  found.Search = -1;
  return DosNoMoreFiles;
}

int16_t DosChangeDir(const char* path) {
  if (!path[0]) return DosPathNotFound;
  std::string directory;
  int16_t result = ResolveDirectory(path, Dos.CurrentDir, directory);
  if (result == DosOk) Dos.CurrentDir = directory;
  return result;
}

int16_t DosCurrentDir(char* buffer, uint16_t size) {
  if (size == 0) return DosBufferTooSmall;
  if (Dos.DosFormDir != Dos.CurrentDir || Dos.DosForm.empty()) {
    Dos.DosForm = DosFormOf(Dos.CurrentDir);
    Dos.DosFormDir = Dos.CurrentDir;
  }
  const std::string& form = Dos.DosForm;
  size_t length = form.size() < size ? form.size() : size - 1u;
  std::memcpy(buffer, form.c_str(), length);
  buffer[length] = 0;
  return form.size() < size ? DosOk : DosBufferTooSmall;
}

void DosSetSearchHook(void (*hook)(void* context, const char* hostDirectory), void* context) {
  Dos.SearchHook = hook;
  Dos.SearchHookContext = context;
}

void DosWithoutNoReplaceRenames() { Dos.NoReplaceRenamesRefused = true; }

void DosSetDeleteHook(void (*hook)(void* context, const char* hostPath, DosDeleteStep step), void* context) {
  Dos.DeleteHook = hook;
  Dos.DeleteHookContext = context;
}

DosStats DosQuery() {
  DosStats stats;
  for (const OpenFile& file : Dos.Files)
    if (file.Descriptor >= 0) ++stats.OpenFiles;
  for (const Search& search : Dos.Searches)
    if (search.Active) ++stats.Searches;
  stats.BreakHook = DosBreakHookInstalled();
  return stats;
}
