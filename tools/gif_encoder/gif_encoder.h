// A small GIF encoder for fixtures and sample pictures: LZW with clear codes, every layout option
// a reader has to cope with, and a byte builder for hand-made (also broken) streams.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One extension block: introducer 21h, the label, then the data cut into sub-blocks.
struct GifExtension {
  uint8_t Label = 0xFE;
  std::vector<uint8_t> Data;
  int SubBlockSize = 255;   // 1 to 255
};

GifExtension CommentExtension(const std::string& text);
GifExtension PlainTextExtension(const std::string& text);
GifExtension ApplicationExtension(const std::string& identifier, const std::vector<uint8_t>& data);
GifExtension GraphicControlExtension(uint16_t delay, int transparent = -1);

// How the table may be reset while the image data are written.
enum class GifClearMode : uint8_t {
  WhenFull,     // a clear code when the table reaches 4096 entries
  NeverClear,   // the table fills to 4095 and codes go on at 12 bits without a clear code
};

// One image of a stream. Pixels are Width x Height indexes in display order, top row first.
struct GifImage {
  uint16_t Left = 0;
  uint16_t Top = 0;
  uint16_t Width = 0;
  uint16_t Height = 0;
  std::vector<uint8_t> Pixels;
  bool Interlaced = false;           // rows are written in the four-pass order
  std::vector<uint8_t> LocalTable;   // red, green, blue triples; empty: none
  int MinCodeSize = 0;               // 1 to 11; 0: the smallest for the colours used, at least 2
  int CodeSizeByte = -1;             // the byte written as the code size; -1: MinCodeSize
  int SubBlockSize = 255;            // payload bytes per data sub-block, 1 to 255
  GifClearMode ClearMode = GifClearMode::WhenFull;
  int LeadingClears = 1;              // clear codes before the first pixel (0: none)
  bool FirstClear = true;             // false: the data begin with a pixel code, the later clear
                                      // codes stay (a decoder takes the start as a clear)
  int ClearEvery = 0;                 // > 0: a run of LeadingClears clear codes every so many codes
  bool EndCode = true;                // write the end code
  bool Terminator = true;             // write the zero-length sub-block after the data
  int TruncateData = -1;              // >= 0: keep only this many bytes of the packed codes
  std::vector<GifExtension> Before;   // extensions written before the image descriptor
  std::vector<uint8_t> StrayBefore;   // bytes that are no block introducer, before those
};

struct GifStream {
  bool Version89a = true;
  uint16_t ScreenWidth = 0;           // 0: the first image's width
  uint16_t ScreenHeight = 0;          // 0: the first image's height
  std::vector<uint8_t> GlobalTable;   // red, green, blue triples; empty: no global table
  int GlobalSizeBits = -1;            // the size bits written; -1: from the table's length
  uint8_t Background = 0;
  uint8_t Aspect = 0;
  std::vector<GifImage> Images;
  std::vector<uint8_t> StrayBeforeTrailer;
  bool Trailer = true;
};

// The whole stream as bytes.
std::vector<uint8_t> EncodeGif(const GifStream& stream);

// A stream of one image, width x height pixels, with the palette (red, green, blue triples) as its
// global table: the start of most fixtures, changed before it is encoded.
GifStream OneImageStream(int width, int height, const std::vector<uint8_t>& pixels, const std::vector<uint8_t>& palette,
                         bool interlaced = false);

// The LZW code stream of pixels as the image data would carry it (no code-size byte, no
// sub-blocks), packed least-significant bit first.
std::vector<uint8_t> LzwEncode(const std::vector<uint8_t>& pixels, const GifImage& options);

// Packs codes least-significant bit first, each with the width a decoder reads it at: the
// width starts at minCodeSize + 1, returns there after a clear code and grows when the decoder's
// next free code reaches the current width's limit (one entry per code after the first).
std::vector<uint8_t> PackCodes(int minCodeSize, const std::vector<int>& codes);

// Cuts data into sub-blocks of at most size bytes; a zero-length terminator when asked.
std::vector<uint8_t> SubBlocks(const std::vector<uint8_t>& data, int size, bool terminator = true);

// A colour table of count entries: a smooth ramp through the hues, deterministic.
std::vector<uint8_t> RampPalette(int count);

// Smallest code size (2 to 8) whose roots hold every pixel value.
int MinCodeSizeFor(const std::vector<uint8_t>& pixels);

// Bytes built field by field, for streams no encoder would write:
//   GifBytes().Text("GIF89a").U16(4).U16(2).U8(0x80).U8(0).U8(0)
struct GifBytes {
  std::vector<uint8_t> Bytes;
  GifBytes& U8(int value);
  GifBytes& U16(int value);
  GifBytes& Text(const std::string& text);
  GifBytes& Raw(const std::vector<uint8_t>& bytes);
  GifBytes& Blocks(const std::vector<uint8_t>& data, int size = 255, bool terminator = true);
  std::vector<uint8_t> Take() const { return Bytes; }
};
