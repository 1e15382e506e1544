// DOS services (INT 21h) over the Linux file system, the console and the clock.
// Paths are DOS paths: "C:\" is the host root, "\" and "/" both separate, names that do not exist
// with their exact case are looked up case-insensitively, and 8.3 aliases from find first resolve
// back to the host file they stand for.
#pragma once
#include <cstdint>
#include "pc/types.h"

// DOS error codes the services return (0 is success).
constexpr int16_t DosOk = 0;
constexpr int16_t DosInvalidFunction = 1;
constexpr int16_t DosFileNotFound = 2;
constexpr int16_t DosPathNotFound = 3;
constexpr int16_t DosTooManyFiles = 4;
constexpr int16_t DosAccessDenied = 5;
constexpr int16_t DosBadHandle = 6;
constexpr int16_t DosNoMoreFiles = 18;
constexpr int16_t DosSeekError = 25;
constexpr int16_t DosBufferTooSmall = 122;   // the current directory does not fit the buffer

// Which host file a handle or a path is, and as what it was seen: its device and inode, and what a
// new file given the same inode number, or the file written over in place, cannot share with it
// (its size, its modification and change times to the nanosecond, its birth time where the file
// system keeps one). A later delete removes a path only while it leads to the file so seen.
// A search tells only the device and inode (it looks at no file); all zero: no file.
struct DosFileId {
  uint64_t Device = 0;
  uint64_t Inode = 0;
  int64_t Size = 0;
  int64_t ModifiedNs = 0;
  int64_t ChangedNs = 0;
  int64_t BornNs = 0;   // 0 where the file system gives none
  bool operator==(const DosFileId&) const = default;
  bool SameNode(const DosFileId& other) const { return Device == other.Device && Inode == other.Inode; }
};

// The disk transfer area of a directory search: what the host directory's entry tells, so that a
// search looks at no file. A file's size and read-only bit are not among it (the program reads
// neither; a delete still refuses a read-only file).
struct DosFindData {
  char Name[13] = {};      // 8.3 name in upper case, zero-terminated
  uint8_t Attribute = 0;   // 10h directory, 20h archive
  DosFileId Id;
  int32_t Search = -1;         // the PC's own search slot, -1 when no search is running
  uint32_t SearchSerial = 0;   // which search of that slot this area belongs to
};

int16_t DosOpen(const char* path, uint16_t& handle);                              // 3Dh, read access, raw bytes
int16_t DosRead(uint16_t handle, void* buffer, uint16_t count, uint16_t& done);   // 3Fh
int16_t DosWrite(uint16_t handle, const void* buffer, uint16_t count);            // 40h (handle 2: standard error)
int16_t DosClose(uint16_t handle);                                                // 3Eh
int16_t DosSeek(uint16_t handle, uint8_t origin, int32_t offset, uint32_t& position);   // 42h
// 41h. A file without any write permission bit is read-only and refused (DosAccessDenied), as
// DOS refuses a read-only file. The trace says "delete PATH", or "delete PATH fail".
int16_t DosDelete(const char* path);
// 41h for one known file: deletes what path names only when it is still the file id names;
// otherwise nothing is deleted and the result is DosFileNotFound.
int16_t DosDeleteFile(const char* path, const DosFileId& id);
// The file an open handle reads, as it is now.
int16_t DosFileIdentity(uint16_t handle, DosFileId& id);
// The file path leads to, as it is now (looked at, not opened); DosFileNotFound when none.
int16_t DosPathIdentity(const char* path, DosFileId& id);
int16_t DosFindFirst(const char* pattern, uint16_t attributes, DosFindData& found);   // 4Eh
int16_t DosFindNext(DosFindData& found);                                              // 4Fh
int16_t DosChangeDir(const char* path);                                               // 3Bh
// The current directory in DOS form, "C:\HOME\PAT" style with drive, colon and backslash.
int16_t DosCurrentDir(char* buffer, uint16_t size);

uint8_t DosReadKey();                                    // 07h: one byte, waits, no echo; Ctrl-Break is noticed here
bool DosKeyWaiting();                                    // 0Bh: a key is in the buffer; Ctrl-Break is noticed here
uint8_t DosSwitchChar();                                 // 3700h
uint32_t DosCalendarSeconds();                           // seconds of the calendar clock
FarAddress DosGetVector(uint8_t number);                 // 35h
void DosSetVector(uint8_t number, FarAddress address);   // 25h
// 25h for INT 23h: the Ctrl-Break hook. Returning 0 ends the program at once with code 0.
void DosSetBreakHook(int16_t (*hook)());
[[noreturn]] void DosTerminate(uint8_t code);   // 4Ch
