// The GIF stream reader. The file comes from DOS in large chunks; every read below takes its
// bytes from the chunk, so results are those of one DOS read per field. A large read that finds
// the chunk empty goes straight from DOS into the caller's buffer.
#include "gif/reader.h"

#include <cstdio>
#include <cstring>

#include "base/letter_case.h"
#include "base/results.h"
#include "base/undo_list.h"
#include "display/image_info.h"
#include "display/palette.h"
#include "gif/lzw.h"
#include "pc/dos.h"

static void CloseGifFile();
static int16_t OpenGifFile(const char* name);
static int16_t ReadColourTable(int16_t count, uint8_t planes[3][256]);
static int16_t SkipSubBlocks();

GifReaderRecord GifReader;

void ResetGifReader() { GifReader = GifReaderRecord{}; }

// Refills the chunk from the file; false at the end of the file or after a failed read.
static bool FillChunk() {
  GifReaderRecord& r = GifReader;
  r.ChunkAt = r.ChunkEnd = 0;
  if (r.Handle < 0 || r.ReadError) return false;
  uint16_t done = 0;
  if (DosRead(static_cast<uint16_t>(r.Handle), r.Chunk, ReadChunkSize, done) != DosOk) {
    r.ReadError = 1;
    return false;
  }
  r.ChunkEnd = done;
  return done > 0;
}

int16_t ReadByte() {
  GifReaderRecord& r = GifReader;
  if (r.ChunkAt == r.ChunkEnd && !FillChunk()) return -1;
  return r.Chunk[r.ChunkAt++];
}

// Reads the rest of a large request straight into buffer, past the chunk; false at the end of the
// file or after a failed read.
static bool ReadStraight(uint8_t* buffer, uint16_t count, int32_t& done) {
  GifReaderRecord& r = GifReader;
  if (r.Handle < 0 || r.ReadError) return false;
  uint16_t got = 0;
  if (DosRead(static_cast<uint16_t>(r.Handle), buffer, count, got) != DosOk) {
    r.ReadError = 1;
    return false;
  }
  done += got;
  return got > 0;
}

int32_t ReadBytes(uint8_t* buffer, uint16_t count) {
  GifReaderRecord& r = GifReader;
  int32_t done = 0;
  while (done < count) {
    if (r.ChunkAt == r.ChunkEnd && count - done >= ReadStraightSize) {
      if (!ReadStraight(buffer + done, static_cast<uint16_t>(count - done), done)) break;
      continue;
    }
    if (r.ChunkAt == r.ChunkEnd && !FillChunk()) break;
    const int32_t n = count - done < r.ChunkEnd - r.ChunkAt ? count - done : r.ChunkEnd - r.ChunkAt;
    std::memcpy(buffer + done, r.Chunk + r.ChunkAt, static_cast<size_t>(n));
    r.ChunkAt = static_cast<uint16_t>(r.ChunkAt + n);
    done += n;
  }
  return done == 0 && r.ReadError ? -1 : done;
}

// Reads exactly count bytes; a file that ends inside them is not a readable GIF.
static bool ReadExactly(uint8_t* buffer, uint16_t count) { return ReadBytes(buffer, count) == count; }

static int16_t ReadColourTable(int16_t count, uint8_t planes[3][256]) {
  for (int16_t i = 0; i < count && i < 256; ++i) {
    uint8_t rgb[3];
    if (!ReadExactly(rgb, 3)) return ResultNotGif;
    planes[0][i] = rgb[0];
    planes[1][i] = rgb[1];
    planes[2][i] = rgb[2];
  }
  return ResultOk;
}

static int16_t SkipSubBlocks() {
  uint8_t skipped[255];
  for (;;) {
    const int16_t length = ReadByte();
    if (length < 0) return ResultNotGif;
    if (length == 0) return ResultOk;
    if (!ReadExactly(skipped, static_cast<uint16_t>(length))) return ResultNotGif;
  }
}

// Notes the file just opened by name, with the directory its path counts from and its identity.
// A collected entry's path is "DIR\NAME" from the starting directory, upper-cased as the names
// of the collection are.
static void NoteOpened(const char* name, uint16_t handle) {
  PictureFile& file = GifReader.Opened;
  file = PictureFile{};
  if (DosFileIdentity(handle, file.Id) != DosOk) return;
  if (GifReader.NameDirectory) {
    std::snprintf(file.Path, FilePathSize, "%s\\%s", GifReader.NameDirectory, name);
    for (char* p = file.Path + std::strlen(GifReader.NameDirectory); *p; ++p)
      *p = static_cast<char>(UpperCase(static_cast<uint8_t>(*p)));
    std::snprintf(file.Base, FileBaseSize, "%s", GifReader.NameBase);
  } else {
    std::snprintf(file.Path, FilePathSize, "%s", name);
    DosCurrentDir(file.Base, FileBaseSize);
  }
  file.Known = 1;
}

// Opens name (or name followed by ".gif") as the reader's file; ResultOk, or ResultNotGif when
// neither opens or the name is longer than Name holds. CloseGifFile closes it.
static int16_t OpenGifFile(const char* name) {
  GifReaderRecord& r = GifReader;
  const size_t length = std::strlen(name);
  if (length >= NameSize) return ResultNotGif;
  uint16_t handle = 0;
  char withExtension[NameSize + 4];
  std::memcpy(withExtension, name, length);
  std::memcpy(withExtension + length, ".gif", 5);
  if (DosOpen(name, handle) == DosOk) NoteOpened(name, handle);
  else if (DosOpen(withExtension, handle) == DosOk) NoteOpened(withExtension, handle);
  else return ResultNotGif;
  r.Handle = handle;
  r.ChunkAt = r.ChunkEnd = 0;
  r.ReadError = 0;
  return ResultOk;
}

// Closes the reader's file, if one is open.
static void CloseGifFile() {
  GifReaderRecord& r = GifReader;
  if (r.Handle >= 0) DosClose(static_cast<uint16_t>(r.Handle));
  r.Handle = -1;
  r.ChunkAt = r.ChunkEnd = 0;
}

// The file's length, leaving the position at its start; -1 when DOS cannot seek.
static int32_t FileLength() {
  const uint16_t handle = static_cast<uint16_t>(GifReader.Handle);
  uint32_t end = 0, start = 0;
  if (DosSeek(handle, 2, 0, end) != DosOk || DosSeek(handle, 0, 0, start) != DosOk) return -1;
  return static_cast<int32_t>(end);
}

// Header and logical screen descriptor into CurrentInfo (the old one kept in SavedInfo) and the
// global colour table; ResultOk, or ResultNotGif for a file that is not a readable GIF.
static int16_t ReadScreen(const char* name, int32_t size) {
  uint8_t signature[6];
  if (!ReadExactly(signature, 6)) return ResultNotGif;
  const bool known = std::memcmp(signature, "GIF87a", 6) == 0 || std::memcmp(signature, "GIF89a", 6) == 0;
  if (!known) return ResultNotGif;
  uint8_t screen[7];
  if (!ReadExactly(screen, 7)) return ResultNotGif;
  // A row must fit RowBuffer, and a row of no pixels is no picture.
  const uint16_t width = static_cast<uint16_t>(screen[0] | screen[1] << 8);
  if (width == 0 || width > RowBufferSize) return ResultNotGif;
  SavedInfo = CurrentInfo;
  std::strcpy(CurrentInfo.Name, name);
  CurrentInfo.FileSize = size;
  CurrentInfo.ScreenWidth = width;
  CurrentInfo.ScreenHeight = static_cast<uint16_t>(screen[2] | screen[3] << 8);
  CurrentInfo.ColourCount = static_cast<int16_t>(2 << (screen[4] & 7));
  CurrentInfo.Background = screen[5];
  if (screen[4] & 0x80) return ReadColourTable(CurrentInfo.ColourCount, CurrentInfo.Palette);
  return ResultOk;
}

// FindImage's result at a trailer that comes before any image.
constexpr int16_t TrailerFirst = 2;

// Walks the blocks to the first image descriptor and reads past it and any local colour table.
// ResultOk at the image data, TrailerFirst, or ResultNotGif for a file that is not a readable GIF.
static int16_t FindImage() {
  for (;;) {
    const int16_t block = ReadByte();
    if (block < 0) return ResultNotGif;
    if (block == 0x3B) return TrailerFirst;
    if (block == 0x2C) break;
    if (block == 0x21 && (ReadByte() < 0 || SkipSubBlocks() != ResultOk)) return ResultNotGif;
    // any other byte is passed over
  }
  uint8_t descriptor[9];
  if (!ReadExactly(descriptor, 9)) return ResultNotGif;
  const uint8_t packed = descriptor[8];
  if (packed & 0x80) {
    uint8_t local[3][256];
    if (ReadColourTable(static_cast<int16_t>(2 << (packed & 7)), local) != ResultOk) return ResultNotGif;
  }
  CurrentInfo.Interlaced = (packed >> 6) & 1;
  return ResultOk;
}

// Everything ReadGif and DecodeGif do between opening and closing the file; without a target the
// information only.
static int16_t ReadOpenFile(const char* name, const PictureTarget* target) {
  const int32_t size = FileLength();
  if (size < 0) return ResultNotGif;
  int16_t result = ReadScreen(name, size);
  if (result != ResultOk) return result;
  result = FindImage();
  if (result == TrailerFirst) return ResultOk;
  if (result != ResultOk) return ResultNotGif;
  PreparePalette(PaletteStart::File);
  if (target == nullptr) return ResultOk;
  target->Begin();
  return LzwDecode(ReadBytes, target->Rows, static_cast<int16_t>(CurrentInfo.ScreenWidth), GifReader.RowBuffer);
}

// Closes the file however ReadGif is left, also when a key check inside the decode ends the
// program or restarts the command loop.
static void CloseFile(void*) { CloseGifFile(); }

static int16_t ReadFile(const char* name, const PictureTarget* target) {
  if (OpenGifFile(name) != ResultOk) return ResultNotGif;
  UndoScope<CloseFile> closer;
  return ReadOpenFile(name, target);
}

int16_t ReadGif(const char* name) { return ReadFile(name, nullptr); }

int16_t DecodeGif(const char* name, const PictureTarget& target) { return ReadFile(name, &target); }
