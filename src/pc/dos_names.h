// How DOS paths name host files: 8.3 names, stable aliases for long host names, wildcard patterns
// and the resolution of a DOS path ("C:\PICS\SUNSET.GIF", "pics/sunset.gif") to a host path.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One host directory entry as DOS sees it.
struct DosName {
  std::string Host;     // the host file name
  std::string Dos;      // its 8.3 name in upper case; empty for a hidden dot-file
  unsigned char Type;   // the directory entry's type (DT_REG, DT_DIR, DT_UNKNOWN, ...)
  uint64_t Inode = 0;   // the inode the directory entry names
};

void DosNamesReset();
bool IsShortName(const std::string& name);
// Lists a host directory in host-name order with the DOS name of each entry, naming the entries
// that have none yet. A DOS name, once given, stays with its host name for the PC's lifetime, even
// after the file is gone, and is never given to another entry, so names handed out by a search
// keep naming the same file. A directory whose inode says it is unchanged since its last listing
// is not read again. False when the directory cannot be read.
bool ListDirectory(const std::string& hostDirectory, std::vector<DosName>& entries);
// DOS wildcard match of an 8.3 name ("*.GIF", "A?C", "*"), without regard to case.
bool MatchPattern(const std::string& pattern, const std::string& dosName);

// Resolves a DOS directory path from the host directory current; DosOk or DosPathNotFound.
int16_t ResolveDirectory(const std::string& dosPath, const std::string& current, std::string& hostPath);
// Resolves a DOS path whose last component names a file or directory: DosOk, DosPathNotFound
// (a directory on the way is missing) or DosFileNotFound (the last component is missing).
int16_t ResolvePath(const std::string& dosPath, const std::string& current, std::string& hostPath);
// Where a path leads: the entry's host name (empty for a path ending in "." or "..") and its host
// path; Unnamed when the entry has no DOS name yet.
struct FoundEntry {
  std::string Host, Path;
  bool Unnamed = false;
};
// ResolvePath for an open, without asking the disk whether the last component's entry is there:
// the entry it would be if it is, for the open to try. An open that finds it gives it its DOS name
// by NameOpened; one that does not resolves the path again with ResolvePath, which asks. The
// directories on the way are resolved as ResolvePath resolves them.
int16_t ResolveTrusted(const std::string& dosPath, const std::string& current, FoundEntry& found);
void NameOpened(const FoundEntry& found);
// Splits a DOS path before its last component: "C:\PICS\*.GIF" gives "C:\PICS\" and "*.GIF".
void SplitLastComponent(const std::string& dosPath, std::string& directory, std::string& name);
// The DOS form of a host directory: "C:\" and the DOS name of each component.
std::string DosFormOf(const std::string& hostDirectory);
std::string JoinHost(const std::string& directory, const std::string& name);
