// Directory searches and the delete of one known file on the real PC. DOS keeps the state of a
// search in its transfer area, so each running search has an area of its own here; a file's
// identity is what a search tells of it: its size, date and time.
#include <cstring>

#include "pc/dos.h"
#include "realpc/real_regs.h"

namespace {

// The disk transfer area as DOS fills it (find first and find next).
struct TransferArea {
  uint8_t Reserved[21];
  uint8_t Attribute;
  uint16_t Time;
  uint16_t Date;
  uint32_t Size;
  char Name[13];
  uint8_t Pad[85];
} __attribute__((packed));

constexpr int SearchSlots = 4;

struct SearchRecord {
  TransferArea Areas[SearchSlots] = {};
  uint32_t Serials[SearchSlots] = {};
  uint32_t Started = 0;
};
SearchRecord Searches;

}   // namespace

// The identity of a file by what DOS tells of it. The fields of DosFileId are the Linux PC's
// device and inode; here they carry the size and the date and time.
static DosFileId IdFrom(uint32_t size, uint16_t date, uint16_t time) {
  DosFileId id;
  id.Device = size;
  id.Inode = uint64_t(date) << 16 | time;
  return id;
}

static void SetTransferArea(TransferArea& area) {
  RealRegs r;
  r.AX = 0x1A00;
  r.DX = NearOffset(&area);
  DosCall(r);
}

static void Describe(const TransferArea& area, DosFindData& found) {
  std::memcpy(found.Name, area.Name, sizeof found.Name);
  found.Name[12] = 0;
  found.Attribute = area.Attribute;
  found.Id = IdFrom(area.Size, area.Date, area.Time);
}

int16_t DosFindFirst(const char* pattern, uint16_t attributes, DosFindData& found) {
  const int slot = int(Searches.Started % SearchSlots);
  const uint32_t serial = ++Searches.Started;
  TransferArea& area = Searches.Areas[slot];
  SetTransferArea(area);
  RealRegs r;
  r.AX = 0x4E00;
  r.CX = attributes;
  r.DX = NearOffset(pattern);
  int16_t result = DosCall(r);
  found.Search = -1;
  if (result != DosOk) return result;
  Searches.Serials[slot] = serial;
  found.Search = slot;
  found.SearchSerial = serial;
  Describe(area, found);
  return DosOk;
}

int16_t DosFindNext(DosFindData& found) {
  if (found.Search < 0 || found.Search >= SearchSlots || Searches.Serials[found.Search] != found.SearchSerial)
    return DosNoMoreFiles;
  TransferArea& area = Searches.Areas[found.Search];
  SetTransferArea(area);
  RealRegs r;
  r.AX = 0x4F00;
  int16_t result = DosCall(r);
  if (result != DosOk) {
    Searches.Serials[found.Search] = 0;
    found.Search = -1;
    return result;
  }
  Describe(area, found);
  return DosOk;
}

// Date and time (5700h) and size (by seeking to the end and back) of the file a handle reads.
int16_t DosFileIdentity(uint16_t handle, DosFileId& id) {
  RealRegs stamp;
  stamp.AX = 0x5700;
  stamp.BX = handle;
  int16_t result = DosCall(stamp);
  if (result != DosOk) return result;
  uint32_t position = 0, size = 0, back = 0;
  if ((result = DosSeek(handle, 1, 0, position)) != DosOk) return result;
  if ((result = DosSeek(handle, 2, 0, size)) != DosOk) return result;
  if ((result = DosSeek(handle, 0, int32_t(position), back)) != DosOk) return result;
  id = IdFrom(size, stamp.DX, stamp.CX);
  return DosOk;
}

// Deletes what path names only when a search for it still finds the file id was taken from:
// the same size, date and time. A search with attribute 0 finds no read-only-protected
// directory or device, and DOS itself refuses a read-only file.
int16_t DosDeleteFile(const char* path, const DosFileId& id) {
  if (std::strchr(path, '*') || std::strchr(path, '?')) return DosFileNotFound;   // one file only
  DosFindData found;
  int16_t result = DosFindFirst(path, 0, found);
  if (result == DosNoMoreFiles) return DosFileNotFound;
  if (result != DosOk) return result;
  if (!(found.Id == id)) return DosFileNotFound;
  return DosDelete(path);
}
