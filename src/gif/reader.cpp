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
static GifResult OpenGifFile(const char* name);
static GifResult ReadColourTable(int16_t count, uint8_t planes[3][256]);
static GifResult SkipSubBlocks();

GifReaderRecord GifReader;

void ResetGifReader() { GifReader = GifReaderRecord{}; }

// One DOS read of count bytes into buffer; false after a failed read, now or before, and at the
// end of the file. A read that gives less than it was asked found the end: DOS is not asked again.
static bool ReadFromDos(uint8_t* buffer, uint16_t count, uint16_t& done) {
  GifReaderRecord& r = GifReader;
  done = 0;
  if (r.Handle < 0 || r.ReadError || r.AtEnd) return false;
  if (DosRead(uint16_t(r.Handle), buffer, count, done) != DosOk) {
    r.ReadError = 1;
    return false;
  }
  r.AtEnd = done < count;
  return done > 0;
}

// Refills the chunk from the file; false at the end of the file or after a failed read.
static bool FillChunk() {
  GifReaderRecord& r = GifReader;
  r.ChunkAt = r.ChunkEnd = 0;
  uint16_t done = 0;
  const bool filled = ReadFromDos(r.Chunk, ReadChunkSize, done);
  r.ChunkEnd = done;
  return filled;
}

int16_t ReadByte() {
  GifReaderRecord& r = GifReader;
  if (r.ChunkAt == r.ChunkEnd && !FillChunk()) return -1;
  return r.Chunk[r.ChunkAt++];
}

// Reads the rest of a large request straight into buffer, past the chunk; false at the end of the
// file or after a failed read.
static bool ReadStraight(uint8_t* buffer, uint16_t count, int32_t& done) {
  uint16_t got = 0;
  const bool read = ReadFromDos(buffer, count, got);
  done += got;
  return read;
}

// The rest of a read that the chunk does not hold whole: refills, or reads a large remainder
// straight past the chunk. Out of line, so that a read the chunk holds costs no more than its copy.
[[gnu::noinline]] static int32_t ReadPastChunk(uint8_t* buffer, uint16_t count) {
  GifReaderRecord& r = GifReader;
  int32_t done = 0;
  while (done < count) {
    if (r.ChunkAt == r.ChunkEnd && count - done >= ReadStraightSize) {
      if (!ReadStraight(buffer + done, uint16_t(count - done), done)) break;
      continue;
    }
    if (r.ChunkAt == r.ChunkEnd && !FillChunk()) break;
    const int32_t n = count - done < r.ChunkEnd - r.ChunkAt ? count - done : r.ChunkEnd - r.ChunkAt;
    std::memcpy(buffer + done, r.Chunk + r.ChunkAt, size_t(n));
    r.ChunkAt = uint16_t(r.ChunkAt + n);
    done += n;
  }
  return done == 0 && r.ReadError ? -1 : done;
}

// ReadBytes, inlined where the reader's own fields are read, so that a field of known size is
// copied without a call.
static inline int32_t TakeBytes(uint8_t* buffer, uint16_t count) {
  GifReaderRecord& r = GifReader;
  if (count != 0 && count <= r.ChunkEnd - r.ChunkAt) [[likely]] {   // all of it in the chunk
    std::memcpy(buffer, r.Chunk + r.ChunkAt, count);
    r.ChunkAt = uint16_t(r.ChunkAt + count);
    return count;
  }
  return ReadPastChunk(buffer, count);
}

int32_t ReadBytes(uint8_t* buffer, uint16_t count) { return TakeBytes(buffer, count); }

// Reads exactly count bytes, a field of fixed size; a file that ends inside them is not a readable GIF.
static inline bool ReadExactly(uint8_t* buffer, uint16_t count) { return TakeBytes(buffer, count) == count; }

// Reads count red, green, blue triples into the three planes. A table cut short by the end of the
// file keeps the colours that came whole.
static GifResult ReadColourTable(int16_t count, uint8_t planes[3][256]) {
  const int16_t colours = count < 256 ? count : 256;
  uint8_t rgb[3 * 256];
  const int32_t got = ReadBytes(rgb, uint16_t(3 * colours));
  const int32_t whole = got < 0 ? 0 : got / 3;
  for (int32_t i = 0; i < whole; ++i) {
    planes[0][i] = rgb[3 * i];
    planes[1][i] = rgb[3 * i + 1];
    planes[2][i] = rgb[3 * i + 2];
  }
  return whole == colours ? GifResult::Ok : GifResult::NotGif;
}

// A hash of the first count entries of the planes, four entries to a step (words of 32 bits,
// which the DOS build multiplies in one instruction), the count mixed in first: two tables that
// differ differ in it, bar chance. Each step's shift carries the product's high bits down into the
// bits the next steps multiply up.
static uint32_t TableSum(int16_t count, const uint8_t planes[3][256]) {
  const uint16_t entries = count < 256 ? uint16_t(count) : 256;
  uint32_t sum = 0x9E3779B9u ^ entries;
  for (int c = 0; c < 3; ++c) {
    for (uint16_t i = 0; i < entries; i += 4) {
      uint32_t word;
      std::memcpy(&word, planes[c] + i, 4);   // within the plane: i is at most 252
      if (entries - i < 4) word &= (uint32_t{1} << 8 * (entries - i)) - 1;
      sum = (sum ^ word) * 0x85EBCA6Bu;
      sum ^= sum >> 15;
    }
  }
  return sum;
}

static GifResult SkipSubBlocks() {
  uint8_t skipped[255];
  for (;;) {
    const int16_t length = ReadByte();
    if (length < 0) return GifResult::NotGif;
    if (length == 0) return GifResult::Ok;
    if (ReadBytes(skipped, uint16_t(length)) != length) return GifResult::NotGif;
  }
}

// Copies text into buffer (size bytes), cut to fit; the number of characters copied.
static size_t CopyText(char* buffer, size_t size, const char* text) {
  const size_t length = std::strlen(text);
  const size_t n = length < size ? length : size - 1;
  std::memcpy(buffer, text, n);
  buffer[n] = 0;
  return n;
}

void CopyPictureFile(PictureFile& to, const PictureFile& from) {
  std::memcpy(to.Path, from.Path, std::strlen(from.Path) + 1);
  std::memcpy(to.Base, from.Base, std::strlen(from.Base) + 1);
  to.Id = from.Id;
  to.Known = from.Known;
}

// Notes the file just opened by name, with the directory its path counts from and its identity.
// A collected entry's path is "DIR\NAME" from the starting directory, upper-cased as the names
// of the collection are.
static void NoteOpened(const char* name, uint16_t handle) {
  PictureFile& file = GifReader.Opened;
  file.Known = 0;
  if (DosFileIdentity(handle, file.Id) != DosOk) {
    file = PictureFile{};
    return;
  }
  if (GifReader.NameDirectory) {
    const size_t directory = CopyText(file.Path, FilePathSize - 1, GifReader.NameDirectory);
    file.Path[directory] = '\\';
    CopyText(file.Path + directory + 1, FilePathSize - directory - 1, name);
    for (char* p = file.Path + directory; *p; ++p) *p = char(UpperCase(uint8_t(*p)));
    CopyText(file.Base, FileBaseSize, GifReader.NameBase);
  } else {
    CopyText(file.Path, FilePathSize, name);
    DosCurrentDir(file.Base, FileBaseSize);
  }
  file.Known = 1;
}

// Opens name (or name followed by ".gif") as the reader's file; GifResult::Ok, or GifResult::NotGif when
// neither opens or the name is longer than Name holds. CloseGifFile closes it.
static GifResult OpenGifFile(const char* name) {
  GifReaderRecord& r = GifReader;
  const size_t length = std::strlen(name);
  if (length >= NameSize) return GifResult::NotGif;
  uint16_t handle = 0;
  char withExtension[NameSize + 4];
  std::memcpy(withExtension, name, length);
  std::memcpy(withExtension + length, ".gif", 5);
  if (DosOpen(name, handle) == DosOk) NoteOpened(name, handle);
  else if (DosOpen(withExtension, handle) == DosOk) NoteOpened(withExtension, handle);
  else return GifResult::NotGif;
  r.Handle = handle;
  r.ChunkAt = r.ChunkEnd = 0;
  r.ReadError = r.AtEnd = 0;
  return GifResult::Ok;
}

// Closes the reader's file, if one is open.
static void CloseGifFile() {
  GifReaderRecord& r = GifReader;
  if (r.Handle >= 0) DosClose(uint16_t(r.Handle));
  r.Handle = -1;
  r.ChunkAt = r.ChunkEnd = 0;
}

// The file's length, with its first chunk read: a file that fits the chunk is as long as what
// came, a longer one is asked of DOS, and the position goes back to the end of the chunk. -1
// when DOS cannot seek.
static int32_t FileLength() {
  GifReaderRecord& r = GifReader;
  FillChunk();
  if (r.AtEnd || r.ReadError) return r.ChunkEnd;
  const uint16_t handle = uint16_t(r.Handle);
  uint32_t end = 0, back = 0;
  if (DosSeek(handle, 2, 0, end) != DosOk || DosSeek(handle, 0, r.ChunkEnd, back) != DosOk) return -1;
  return int32_t(end);
}

// Header and logical screen descriptor into CurrentInfo (the old one kept in SavedInfo) and the
// global colour table; GifResult::Ok, or GifResult::NotGif for a file that is not a readable GIF.
static GifResult ReadScreen(const char* name, int32_t size) {
  uint8_t signature[6];
  if (!ReadExactly(signature, 6)) return GifResult::NotGif;
  const bool known = std::memcmp(signature, "GIF87a", 6) == 0 || std::memcmp(signature, "GIF89a", 6) == 0;
  if (!known) return GifResult::NotGif;
  uint8_t screen[7];
  if (!ReadExactly(screen, 7)) return GifResult::NotGif;
  // A row must fit RowBuffer, and a row of no pixels is no picture.
  const uint16_t width = uint16_t(screen[0] | screen[1] << 8);
  if (width == 0 || width > RowBufferSize) return GifResult::NotGif;
  SavedInfo = CurrentInfo;
  std::strcpy(CurrentInfo.Name, name);
  CurrentInfo.FileSize = size;
  CurrentInfo.ScreenWidth = width;
  CurrentInfo.ScreenHeight = uint16_t(screen[2] | screen[3] << 8);
  CurrentInfo.ColourCount = int16_t(2 << (screen[4] & 7));
  CurrentInfo.Background = screen[5];
  if (!(screen[4] & 0x80)) return GifResult::Ok;   // the planes, and their sum, stay the file's before
  if (ReadColourTable(CurrentInfo.ColourCount, CurrentInfo.Palette) != GifResult::Ok) return GifResult::NotGif;
  CurrentInfo.TableSum = TableSum(CurrentInfo.ColourCount, CurrentInfo.Palette);
  return GifResult::Ok;
}

// Where FindImage stops: at the image data, at a trailer that comes before any image, or at
// what makes the file not a readable GIF.
enum class ImageSearch : int16_t { AtImage, TrailerFirst, NotGif };

// Walks the blocks to the first image descriptor and reads past it and any local colour table.
[[nodiscard]] static ImageSearch FindImage() {
  for (;;) {
    const int16_t block = ReadByte();
    if (block < 0) return ImageSearch::NotGif;
    if (block == 0x3B) return ImageSearch::TrailerFirst;
    if (block == 0x2C) break;
    if (block == 0x21 && (ReadByte() < 0 || SkipSubBlocks() != GifResult::Ok)) return ImageSearch::NotGif;
    // any other byte is passed over
  }
  uint8_t descriptor[9];
  if (!ReadExactly(descriptor, 9)) return ImageSearch::NotGif;
  const uint8_t packed = descriptor[8];
  if (packed & 0x80) {
    uint8_t local[3][256];
    if (ReadColourTable(int16_t(2 << (packed & 7)), local) != GifResult::Ok) return ImageSearch::NotGif;
  }
  CurrentInfo.Interlaced = (packed >> 6) & 1;
  return ImageSearch::AtImage;
}

// Everything ReadGif and DecodeGif do between opening and closing the file; without a target the
// information only.
static GifResult ReadOpenFile(const char* name, const PictureTarget* target) {
  const int32_t size = FileLength();
  if (size < 0) return GifResult::NotGif;
  const GifResult screen = ReadScreen(name, size);
  if (screen != GifResult::Ok) return screen;
  const ImageSearch image = FindImage();
  if (image == ImageSearch::TrailerFirst) return GifResult::Ok;
  if (image != ImageSearch::AtImage) return GifResult::NotGif;
  PreparePalette(PaletteStart::File);
  if (target == nullptr) return GifResult::Ok;
  target->Begin();
  return LzwDecode(ReadBytes, target->Rows, int16_t(CurrentInfo.ScreenWidth), GifReader.RowBuffer);
}

// Closes the file however ReadGif is left, also when a key check inside the decode ends the
// program or restarts the command loop.
static void CloseFile(void*) { CloseGifFile(); }

static GifResult ReadFile(const char* name, const PictureTarget* target) {
  if (OpenGifFile(name) != GifResult::Ok) return GifResult::NotGif;
  UndoScope<CloseFile> closer;
  return ReadOpenFile(name, target);
}

GifResult ReadGif(const char* name) { return ReadFile(name, nullptr); }

GifResult DecodeGif(const char* name, const PictureTarget& target) { return ReadFile(name, &target); }
