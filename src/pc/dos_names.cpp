// DOS names over the host file system: which host names are 8.3 names, the aliases of the others,
// wildcard matching and path resolution. Every host entry of a directory gets one DOS name for
// the PC's lifetime, given when the entry is first listed or first named by a path, and a DOS name
// leads only to the entry it was given to.
#include "pc/dos_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "pc/dos.h"

// What a directory's inode said when it was last listed: while it says the same, the directory
// holds the same entries (any entry made, removed or renamed changes its modification time).
struct DirectoryStamp {
  dev_t Device = 0;
  ino_t Inode = 0;
  timespec Modified{}, Changed{};
  bool operator==(const DirectoryStamp& other) const {
    return Device == other.Device && Inode == other.Inode && Modified.tv_sec == other.Modified.tv_sec &&
           Modified.tv_nsec == other.Modified.tv_nsec && Changed.tv_sec == other.Changed.tv_sec &&
           Changed.tv_nsec == other.Changed.tv_nsec;
  }
};

// The DOS names given out in one host directory, both ways, and per alias stem the first suffix
// that may still be free; and the directory's entries when it was last listed, for the searches
// that read it again (the file list counts its files, then collects them).
struct NameTable {
  std::unordered_map<std::string, std::string> DosOf;    // host name -> DOS name
  std::unordered_map<std::string, std::string> HostOf;   // DOS name -> host name
  std::unordered_map<std::string, uint32_t> FreeFrom;
  bool Listed = false;
  DirectoryStamp Stamp;
  std::vector<DosName> Entries;
};

struct DosNamesRecord {
  std::unordered_map<std::string, NameTable> Tables;   // by host directory path
  // The table asked for last and its directory: most paths a run opens are in one directory, so
  // its table is found again without hashing the path. The map's elements never move.
  std::string LastDirectory;
  NameTable* LastTable = nullptr;
};
static DosNamesRecord DosNames;

void DosNamesReset() { DosNames = DosNamesRecord{}; }

// The name table of a host directory, made empty when the directory has none yet.
static NameTable& TableOf(const std::string& directory) {
  if (DosNames.LastTable && DosNames.LastDirectory == directory) return *DosNames.LastTable;
  NameTable& table = DosNames.Tables[directory];
  DosNames.LastDirectory = directory;
  DosNames.LastTable = &table;
  return table;
}

static bool IsSeparator(char c) { return c == '\\' || c == '/'; }

static char Upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

static std::string UpperOf(const std::string& text) {
  std::string result = text;
  for (char& c : result) c = Upper(c);
  return result;
}

// Characters DOS accepts in a file name besides letters and digits.
static bool IsNameChar(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  for (const char* p = "!#$%&'()-@^_`{}~"; *p; ++p)
    if (*p == c) return true;
  return false;
}

bool IsShortName(const std::string& name) {
  size_t dot = name.find('.');
  std::string base = name.substr(0, dot);
  std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || extension.size() > 3) return false;
  if (dot != std::string::npos && extension.empty()) return false;
  for (char c : base)
    if (!IsNameChar(c)) return false;
  for (char c : extension)
    if (!IsNameChar(c)) return false;
  return true;
}

// Into path, whose storage is kept: an open's path is made again in the same string each time.
static void JoinHostInto(std::string& path, const std::string& directory, const std::string& name) {
  path.reserve(directory.size() + 1 + name.size());
  if (directory != "/") path = directory;
  else path.clear();
  path += '/';
  path += name;
}

std::string JoinHost(const std::string& directory, const std::string& name) {
  std::string path;
  JoinHostInto(path, directory, name);
  return path;
}

static bool Exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

// A host name part made fit for an alias: upper case, spaces and dots dropped, other characters
// DOS does not take in a name replaced by "_".
static std::string CleanPart(const std::string& part) {
  std::string result;
  for (char c : part) {
    if (c == ' ' || c == '.') continue;
    result += IsNameChar(c) ? Upper(c) : '_';
  }
  return result;
}

// The first free alias "BASE~N.EXT": the base cut so that the name stays within 8 characters.
// Every candidate is made of the first six characters of the base and the extension, and names
// once taken stay taken, so the search for a stem goes on where its last one ended: a directory
// of many long names that share a stem is named in linear time. A candidate that a host entry
// of this directory is spelled as is passed over, so that entry can keep its own name: when the
// whole directory is being named, every such entry already has its own name by then; otherwise
// (lookDown) the disk is asked.
static std::string MakeAlias(const std::string& directory, const std::string& host, NameTable& table, bool lookDown) {
  size_t dot = host.rfind('.');
  bool hasExtension = dot != std::string::npos && dot > 0;
  std::string base = CleanPart(hasExtension ? host.substr(0, dot) : host);
  std::string extension = hasExtension ? CleanPart(host.substr(dot + 1)).substr(0, 3) : "";
  if (base.empty()) base.assign(1, '_');
  uint32_t& n = table.FreeFrom[base.substr(0, 6) + "." + extension];
  if (n == 0) n = 1;
  for (;; ++n) {
    std::string suffix = std::to_string(n);
    size_t keep = suffix.size() < 7 ? 7 - suffix.size() : 0;
    std::string alias = base.substr(0, keep);
    alias.append(1, '~').append(suffix);
    if (!extension.empty()) alias.append(1, '.').append(extension);
    if (!table.HostOf.count(alias) && !(lookDown && Exists(JoinHost(directory, alias)))) return alias;
  }
}

static void Give(NameTable& table, const std::string& host, const std::string& dos) {
  table.DosOf[host] = dos;
  table.HostOf[dos] = host;
}

// An 8.3 host name keeps its own name in upper case unless that name is already given (to an
// entry that differs only in case, say).
static bool GiveOwnName(NameTable& table, const std::string& host) {
  std::string upper = UpperOf(host);
  if (!IsShortName(host) || table.HostOf.count(upper)) return false;
  Give(table, host, upper);
  return true;
}

// The DOS name of one host entry, given now if it has none yet.
static const std::string& NameOf(const std::string& directory, NameTable& table, const std::string& host) {
  auto known = table.DosOf.find(host);
  if (known != table.DosOf.end()) return known->second;
  if (!GiveOwnName(table, host)) Give(table, host, MakeAlias(directory, host, table, true));
  return table.DosOf[host];
}

// Gives DOS names to the host names the table has not seen yet: first every 8.3 name that is
// still free, then aliases in host-name order.
static void NameNewEntries(const std::string& directory, NameTable& table, const std::vector<DosName>& entries) {
  std::vector<const std::string*> pending;
  table.DosOf.reserve(table.DosOf.size() + entries.size());
  table.HostOf.reserve(table.HostOf.size() + entries.size());
  for (const DosName& entry : entries) {
    const std::string& name = entry.Host;
    if (name[0] == '.' || table.DosOf.count(name)) continue;
    if (!GiveOwnName(table, name)) pending.push_back(&name);
  }
  for (const std::string* name : pending) Give(table, *name, MakeAlias(directory, *name, table, false));
}

static DirectoryStamp StampOf(const struct stat& info) {
  return DirectoryStamp{info.st_dev, info.st_ino, info.st_mtim, info.st_ctim};
}

// The entries of an open directory in host-name order, each with its DOS name.
static void ReadEntries(DIR* directory, const std::string& hostDirectory, NameTable& table,
                        std::vector<DosName>& entries) {
  while (const dirent* entry = readdir(directory)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") entries.push_back(DosName{name, "", entry->d_type, uint64_t(entry->d_ino)});
  }
  std::sort(entries.begin(), entries.end(), [](const DosName& a, const DosName& b) { return a.Host < b.Host; });
  NameNewEntries(hostDirectory, table, entries);
  for (DosName& entry : entries)
    if (entry.Host[0] != '.') entry.Dos = table.DosOf.find(entry.Host)->second;
}

// A directory whose inode says what it said at the last listing is not read again.
bool ListDirectory(const std::string& hostDirectory, std::vector<DosName>& entries) {
  entries.clear();
  DIR* directory = opendir(hostDirectory.c_str());
  if (!directory) return false;
  NameTable& table = TableOf(hostDirectory);
  struct stat info;
  const bool stamped = fstat(dirfd(directory), &info) == 0;
  if (stamped && table.Listed && table.Stamp == StampOf(info)) {
    entries = table.Entries;
  } else {
    ReadEntries(directory, hostDirectory, table, entries);
    table.Listed = stamped;
    if (stamped) table.Stamp = StampOf(info);
    table.Entries = stamped ? entries : std::vector<DosName>{};
  }
  closedir(directory);
  return true;
}

// One 8.3 field of a pattern widened to its full length: "*" fills the rest with "?".
static void PatternField(const char* part, size_t partLength, size_t length, char* field) {
  size_t filled = 0;
  for (size_t i = 0; i < partLength && filled < length; ++i) {
    if (part[i] == '*') {
      std::memset(field + filled, '?', length - filled);
      return;
    }
    field[filled++] = Upper(part[i]);
  }
  std::memset(field + filled, ' ', length - filled);
}

// A name or pattern as the 11 characters of its name and extension fields. A pattern without a
// dot whose name field ends in "*" matches every extension.
static void DosFields(const std::string& text, bool pattern, char* fields) {
  size_t dot = text.find('.');
  size_t baseLength = dot == std::string::npos ? text.size() : dot;
  PatternField(text.c_str(), baseLength, 8, fields);
  if (dot != std::string::npos) PatternField(text.c_str() + dot + 1, text.size() - dot - 1, 3, fields + 8);
  else if (pattern && baseLength > 0 && text[baseLength - 1] == '*') PatternField("*", 1, 3, fields + 8);
  else PatternField("", 0, 3, fields + 8);
}

// The pattern and the name are compared as 11-character name and extension fields, as DOS does;
// "?" matches any character, the end of the name included. A pattern without a dot whose name
// field ends in "*" matches every extension, so "*" lists every file.
bool MatchPattern(const std::string& pattern, const std::string& dosName) {
  char want[11], have[11];
  DosFields(pattern, true, want);
  DosFields(dosName, false, have);
  for (size_t i = 0; i < sizeof want; ++i)
    if (want[i] != '?' && want[i] != have[i]) return false;
  return true;
}

static std::string HostParent(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

static bool IsDirectory(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The host entry a DOS name was given to, if it was given; true when it was (found tells whether
// that entry is still there: a name never leads on to another entry).
static bool GivenName(const NameTable& table, const std::string& dosName, const std::string& directory,
                      std::string& host, bool& found, bool trusted) {
  auto given = table.HostOf.find(dosName);
  if (given == table.HostOf.end()) return false;
  host = given->second;
  found = trusted || Exists(JoinHost(directory, host));
  return true;
}

// The one host name that equals name but for case; false when none does, or several.
static bool OnlyCaseTwin(const std::vector<DosName>& entries, const std::string& upper, std::string& host) {
  int matches = 0;
  for (const DosName& entry : entries) {
    if (UpperOf(entry.Host) != upper) continue;
    host = entry.Host;
    ++matches;
  }
  return matches == 1;
}

// Finds one path component in a host directory. A name spelled with small letters that a host
// entry has exactly is that entry (a host name typed as it is). Otherwise the DOS name decides:
// the entry it was given to, or an entry spelled exactly so, or, once the directory is listed
// and every entry named, the entry given it; last, the only host name that differs only in case
// (a long name typed in another case). The entry found keeps its DOS name from then on.
// Trusted, the disk is not asked: the first candidate in that order is taken as there and left
// unnamed, for an open to confirm (NameOpened), or, when the open finds nothing, for the search
// that asks.
static bool FindEntry(const std::string& directory, const std::string& name, std::string& host, bool trusted = false,
                      bool* unnamed = nullptr) {
  for (char c : name)
    if (c == '*' || c == '?') return false;
  NameTable& table = TableOf(directory);
  std::string upper = UpperOf(name);
  auto there = [&](const std::string& entry) { return trusted || Exists(JoinHost(directory, entry)); };
  bool found = false;
  if (name != upper && there(name)) {
    host = name;
  } else if (GivenName(table, upper, directory, host, found, trusted)) {
    if (unnamed) *unnamed = false;
    return found;
  } else if (there(name)) {
    host = name;
  } else {
    std::vector<DosName> entries;
    if (!ListDirectory(directory, entries)) return false;
    if (GivenName(table, upper, directory, host, found, false)) return found;
    if (!OnlyCaseTwin(entries, upper, host)) return false;
  }
  if (!trusted) NameOf(directory, table, host);
  if (unnamed) *unnamed = trusted && !table.DosOf.count(host);
  return true;
}

// Takes an optional drive prefix; only drive C exists. False for any other drive.
static bool SkipDrive(const std::string& path, size_t& position) {
  position = 0;
  if (path.size() >= 2 && path[1] == ':') {
    if (Upper(path[0]) != 'C') return false;
    position = 2;
  }
  return true;
}

int16_t ResolveDirectory(const std::string& dosPath, const std::string& current, std::string& hostPath) {
  size_t position;
  if (!SkipDrive(dosPath, position)) return DosPathNotFound;
  std::string directory = current;
  if (position < dosPath.size() && IsSeparator(dosPath[position])) directory.assign(1, '/');
  while (position < dosPath.size()) {
    size_t end = position;
    while (end < dosPath.size() && !IsSeparator(dosPath[end])) ++end;
    std::string component = dosPath.substr(position, end - position);
    position = end + 1;
    if (component.empty() || component == ".") continue;
    if (component == "..") {
      directory = HostParent(directory);
      continue;
    }
    std::string host;
    if (!FindEntry(directory, component, host)) return DosPathNotFound;
    std::string next = JoinHost(directory, host);
    if (!IsDirectory(next)) return DosPathNotFound;
    directory = next;
  }
  hostPath = directory;
  return DosOk;
}

void SplitLastComponent(const std::string& dosPath, std::string& directory, std::string& name) {
  size_t start = dosPath.size() >= 2 && dosPath[1] == ':' ? 2 : 0;
  for (size_t i = start; i < dosPath.size(); ++i)
    if (IsSeparator(dosPath[i])) start = i + 1;
  directory = dosPath.substr(0, start);
  name = dosPath.substr(start);
}

static bool IsBareName(const std::string& dosPath) {
  for (char c : dosPath)
    if (c == ':' || IsSeparator(c)) return false;
  return dosPath != "." && dosPath != "..";
}

static int16_t Resolve(const std::string& dosPath, const std::string& current, FoundEntry& found, bool trusted) {
  found.Unnamed = false;
  // A bare name, the most common path, is looked for in the current directory straight away.
  const bool bare = IsBareName(dosPath);
  std::string name, resolved;
  if (!bare) {
    std::string directoryPart;
    SplitLastComponent(dosPath, directoryPart, name);
    if (name == "." || name == "..") {
      found.Host.clear();
      return ResolveDirectory(dosPath, current, found.Path);
    }
    if (ResolveDirectory(directoryPart, current, resolved) != DosOk) return DosPathNotFound;
  }
  const std::string& directory = bare ? current : resolved;
  const std::string& last = bare ? dosPath : name;
  if (last.empty() || !FindEntry(directory, last, found.Host, trusted, &found.Unnamed)) return DosFileNotFound;
  JoinHostInto(found.Path, directory, found.Host);
  return DosOk;
}

int16_t ResolvePath(const std::string& dosPath, const std::string& current, std::string& hostPath) {
  FoundEntry found;
  const int16_t result = Resolve(dosPath, current, found, false);
  if (result == DosOk) hostPath = std::move(found.Path);
  return result;
}

int16_t ResolveTrusted(const std::string& dosPath, const std::string& current, FoundEntry& found) {
  return Resolve(dosPath, current, found, true);
}

void NameOpened(const FoundEntry& found) {
  if (!found.Unnamed) return;
  const std::string directory = HostParent(found.Path);
  NameOf(directory, TableOf(directory), found.Host);
}

// Each component by its DOS name, given now where it has none: no directory is read, and the
// text, upper-cased or not, leads back to this directory for as long as the PC runs.
std::string DosFormOf(const std::string& hostDirectory) {
  std::string result = "C:\\";
  std::string parent = "/";
  size_t position = 1;
  while (position < hostDirectory.size()) {
    size_t end = hostDirectory.find('/', position);
    if (end == std::string::npos) end = hostDirectory.size();
    std::string name = hostDirectory.substr(position, end - position);
    position = end + 1;
    if (name.empty()) continue;
    if (result.back() != '\\') result += '\\';
    result += NameOf(parent, TableOf(parent), name);
    parent = JoinHost(parent, name);
  }
  return result;
}
