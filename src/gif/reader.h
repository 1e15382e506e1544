// The GIF stream reader: header, screen descriptor, colour table, the blocks up to the first image,
// then (when asked to show) the mode, the palette and the LZW decode.
#pragma once
#include <cstddef>
#include <cstdint>
#include "gif/lzw.h"
#include "pc/dos.h"

constexpr int RowBufferSize = 2048;
constexpr int RowBufferSlack = 16;   // room for the decoder's chunked stores past the row
// The file is read from DOS in chunks of this size; the build whose data fit one 64 KB segment
// reads smaller ones.
#ifdef VIEWER_SMALL_DATA
constexpr int ReadChunkSize = 1024;
#else
constexpr int ReadChunkSize = 32768;
#endif
constexpr int ReadStraightSize = 4096;   // a read of this many bytes or more skips an empty chunk
constexpr int NameSize = 128;            // ImageInfo.Name, terminating zero included

constexpr size_t FilePathSize = 512;   // a directory of 255 characters, "\" and a name
constexpr size_t FileBaseSize = 256;   // a current directory in DOS form

// The file a picture came from, as Delete names and removes it: the DOS path it was opened by,
// the directory that path counts from, and which host file it was.
struct PictureFile {
  char Path[FilePathSize] = {};
  char Base[FileBaseSize] = {};
  DosFileId Id;
  uint16_t Known = 0;   // 0: no file (nothing opened yet)
};
// Copies from into to, the texts up to their terminating zeros only: a picture's start copies
// the file record, and the paths are short beside their storage.
void CopyPictureFile(PictureFile& to, const PictureFile& from);

struct GifReaderRecord {
  int32_t Handle = -1;   // the open file, -1 when none
  uint8_t RowBuffer[RowBufferSize + RowBufferSlack] = {};
  // The open file's bytes read ahead: Chunk[ChunkAt, ChunkEnd) not yet delivered.
  uint8_t Chunk[ReadChunkSize] = {};
  uint16_t ChunkAt = 0;
  uint16_t ChunkEnd = 0;
  uint16_t ReadError = 0;   // a DOS read failed; the file delivers nothing more
  uint16_t AtEnd = 0;       // a DOS read gave less than it was asked: the end of the file
  // How the next file opened is named for Delete: a collected entry's directory text and the
  // directory it counts from (null: the name as opened, from the current directory).
  const char* NameDirectory = nullptr;
  const char* NameBase = nullptr;
  PictureFile Opened;   // the file opened last
};
extern GifReaderRecord GifReader;

void ResetGifReader();
// Reads the file's header, screen descriptor, colour table and the blocks before the first image
// into CurrentInfo.
[[nodiscard]] GifResult ReadGif(const char* name);
// Where a decoded picture goes, set by the caller: Begin runs once the image is found and its
// palette prepared, before the first row; Rows takes the rows.
struct PictureTarget {
  void (*Begin)();
  RowSink Rows;
};
// ReadGif, then decodes the picture into target.
[[nodiscard]] GifResult DecodeGif(const char* name, const PictureTarget& target);
int16_t ReadByte();
// Reads up to count bytes of the open file; the number delivered (fewer only at the end of the
// file or at a failed read), or -1 when a read fails before any byte.
int32_t ReadBytes(uint8_t* buffer, uint16_t count);
