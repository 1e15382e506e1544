// DOS names over the host file system: which host names are 8.3 names, the aliases of the others,
// wildcard matching and path resolution with the case-insensitive fallback.
#include "pc/dos_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <set>

#include "pc/dos.h"

// The DOS names given out in one host directory: host name -> DOS name, every DOS name taken, and
// per alias stem the first suffix that may still be free.
struct NameTable {
  std::map<std::string, std::string> DosOf;
  std::set<std::string> Taken;
  std::map<std::string, uint32_t> FreeFrom;
};

struct DosNamesRecord {
  std::map<std::string, NameTable> Tables;   // by host directory path
};
static DosNamesRecord DosNames;

void DosNamesReset() { DosNames = DosNamesRecord{}; }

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
// of many long names that share a stem is named in linear time.
static std::string MakeAlias(const std::string& host, NameTable& table) {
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
    if (!table.Taken.count(alias)) return alias;
  }
}

// Gives DOS names to the host names the table has not seen yet: 8.3 names keep their own name in
// upper case unless it is taken (by another entry that differs only in case, say); the rest get
// aliases in host-name order.
static void NameNewEntries(NameTable& table, const std::vector<std::string>& names) {
  std::vector<std::string> pending;
  for (const std::string& name : names) {
    if (name[0] == '.' || table.DosOf.count(name)) continue;
    std::string upper = UpperOf(name);
    if (IsShortName(name) && !table.Taken.count(upper)) {
      table.DosOf[name] = upper;
      table.Taken.insert(upper);
    } else {
      pending.push_back(name);
    }
  }
  for (const std::string& name : pending) {
    std::string alias = MakeAlias(name, table);
    table.DosOf[name] = alias;
    table.Taken.insert(alias);
  }
}

bool ListDirectory(const std::string& hostDirectory, std::vector<DosName>& entries) {
  entries.clear();
  DIR* directory = opendir(hostDirectory.c_str());
  if (!directory) return false;
  std::vector<std::string> names;
  while (const dirent* entry = readdir(directory)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(directory);
  std::sort(names.begin(), names.end());
  NameTable& table = DosNames.Tables[hostDirectory];
  NameNewEntries(table, names);
  for (const std::string& name : names) entries.push_back(DosName{name, name[0] == '.' ? "" : table.DosOf[name]});
  return true;
}

// One 8.3 field of a pattern widened to its full length: "*" fills the rest with "?".
static std::string PatternField(const std::string& part, size_t length) {
  std::string field;
  for (char c : part) {
    if (field.size() == length) break;
    if (c == '*') {
      field.append(length - field.size(), '?');
      break;
    }
    field += Upper(c);
  }
  field.append(length - field.size(), ' ');
  return field;
}

// The pattern and the name are compared as 11-character name and extension fields, as DOS does;
// "?" matches any character, the end of the name included. A pattern without a dot whose name
// field ends in "*" matches every extension, so "*" lists every file.
bool MatchPattern(const std::string& pattern, const std::string& dosName) {
  size_t patternDot = pattern.find('.');
  std::string patternBase = pattern.substr(0, patternDot);
  std::string patternExtension;
  if (patternDot != std::string::npos) patternExtension = pattern.substr(patternDot + 1);
  else if (!patternBase.empty() && patternBase.back() == '*') patternExtension = "*";
  size_t nameDot = dosName.find('.');
  std::string nameBase = dosName.substr(0, nameDot);
  std::string nameExtension = nameDot == std::string::npos ? "" : dosName.substr(nameDot + 1);
  std::string want = PatternField(patternBase, 8) + PatternField(patternExtension, 3);
  std::string have = PatternField(nameBase, 8) + PatternField(nameExtension, 3);
  for (size_t i = 0; i < want.size(); ++i)
    if (want[i] != '?' && want[i] != have[i]) return false;
  return true;
}

std::string JoinHost(const std::string& directory, const std::string& name) {
  return directory == "/" ? "/" + name : directory + "/" + name;
}

static std::string HostParent(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

static bool IsDirectory(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

static bool Exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

// Finds one path component in a host directory: the exact host name first, then a DOS name (an
// 8.3 name or an alias), then a host name that differs only in case (the first in host order).
static bool FindEntry(const std::string& directory, const std::string& name, std::string& host) {
  if (name.find_first_of("*?") != std::string::npos) return false;
  if (Exists(JoinHost(directory, name))) {
    host = name;
    return true;
  }
  std::vector<DosName> entries;
  if (!ListDirectory(directory, entries)) return false;
  std::string upper = UpperOf(name);
  for (const DosName& entry : entries) {
    if (entry.Dos == upper) {
      host = entry.Host;
      return true;
    }
  }
  for (const DosName& entry : entries) {
    if (UpperOf(entry.Host) == upper) {
      host = entry.Host;
      return true;
    }
  }
  return false;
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

int16_t ResolvePath(const std::string& dosPath, const std::string& current, std::string& hostPath) {
  std::string directoryPart, name;
  SplitLastComponent(dosPath, directoryPart, name);
  if (name == "." || name == "..") return ResolveDirectory(dosPath, current, hostPath);
  std::string directory;
  if (ResolveDirectory(directoryPart, current, directory) != DosOk) return DosPathNotFound;
  std::string host;
  if (name.empty() || !FindEntry(directory, name, host)) return DosFileNotFound;
  hostPath = JoinHost(directory, host);
  return DosOk;
}

// The DOS name of one component: its 8.3 name in upper case when that name leads back to it, else
// the host name as it is. Aliases are not used here: an alias depends on the neighbours in the
// directory, and a current directory text must keep naming the same directory.
static std::string ComponentForm(const std::string& parent, const std::string& name) {
  if (!IsShortName(name)) return name;
  std::vector<DosName> entries;
  ListDirectory(parent, entries);
  for (const DosName& entry : entries)
    if (entry.Host == name) return entry.Dos == UpperOf(name) ? entry.Dos : name;
  return name;
}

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
    result += ComponentForm(parent, name);
    parent = JoinHost(parent, name);
  }
  return result;
}
