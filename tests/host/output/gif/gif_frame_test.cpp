// The --gif frame encoder: a frame's image data in segments, each from a fresh table, joined into
// one stream that giflib decodes to the frame's pixels, whatever the boundaries cut; the codes at
// the widths a decoder reads them, checked against a plain LZW written from its definition; the
// colour table and code size as small as the frame's largest index allows; and the frame pool,
// whose file has the same bytes with one thread as with many.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <gif_lib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "gif_encoder/pictures.h"
#include "host/output/gif/gif_frame_pool.h"
#include "host/output/gif/gif_lzw.h"
#include "host/output/gif/gif_writer.h"
#include "support/temp_dir.h"

namespace {

// A canvas of width x height with the pixels given, or a pattern of colours drawn from the photo
// picture (colours = 2 ... 256).
IndexedScreen Canvas(int width, int height, int colours, std::vector<uint8_t> pixels = {}) {
  IndexedScreen canvas;
  canvas.Width = width;
  canvas.Height = height;
  canvas.Colours = 256;
  const Picture picture = PhotoPicture(width, height, colours);
  canvas.Pixels = pixels.empty() ? picture.Pixels : pixels;
  for (int i = 0; i < 256; ++i)
    for (int c = 0; c < 3; ++c) canvas.Palette[i][c] = uint8_t(i * 7 + c * 50);
  return canvas;
}

struct Decoded {
  int Error = D_GIF_SUCCEEDED;
  int TableSize = 0;
  std::vector<uint8_t> Pixels;
};

int ReadMemory(GifFileType* file, GifByteType* to, int count) {
  auto* from = static_cast<std::pair<const std::vector<uint8_t>*, size_t>*>(file->UserData);
  const int n = std::min(count, int(from->first->size() - from->second));
  std::memcpy(to, from->first->data() + from->second, size_t(n));
  from->second += size_t(n);
  return n;
}

// One frame's bytes in a stream of their own, through giflib.
Decoded DecodeFrame(const IndexedScreen& canvas, const std::vector<uint8_t>& frame) {
  std::vector<uint8_t> bytes;
  GifHeaderBytes(canvas.Width, canvas.Height, bytes);
  bytes.insert(bytes.end(), frame.begin(), frame.end());
  bytes.push_back(GifTrailer);
  Decoded result;
  std::pair<const std::vector<uint8_t>*, size_t> reader{&bytes, 0};
  GifFileType* gif = DGifOpen(&reader, ReadMemory, &result.Error);
  if (!gif) return result;
  if (DGifSlurp(gif) != GIF_OK || gif->ImageCount != 1) {
    result.Error = gif->Error ? gif->Error : D_GIF_ERR_NO_IMAG_DSCR;
  } else {
    const SavedImage& image = gif->SavedImages[0];
    result.TableSize = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap->ColorCount : 0;
    result.Pixels.assign(image.RasterBits, image.RasterBits + image.ImageDesc.Width * image.ImageDesc.Height);
  }
  DGifCloseFile(gif, nullptr);
  return result;
}

std::vector<uint8_t> FrameOf(const IndexedScreen& canvas) {
  std::vector<uint8_t> frame;
  GifFrameBytes(canvas, GifRect{0, 0, canvas.Width, canvas.Height}, 10, frame);
  return frame;
}

constexpr int Segment = int(LzwSegmentPixels);

TEST(GifFrame, SegmentsJoinIntoOneStreamWhereverTheBoundariesFall) {
  struct Case {
    const char* What;
    int Width, Height, Colours;
    bool Flat;   // one colour throughout: every boundary cuts a string
  };
  const Case cases[] = {
      {"one pixel", 1, 1, 2, false},
      {"28 pixels short of a segment", 362, 362, 256, false},
      {"exactly one segment", 512, Segment / 512, 256, false},
      {"4 pixels past a segment", 331, 396, 16, false},
      {"three segments and an odd rest, 256 colours", 1021, 397, 256, false},
      {"three segments and an odd rest, 2 colours", 1021, 397, 2, false},
      {"1024 x 768 in 16 colours", 1024, 768, 16, false},
      {"a flat frame of 2.5 segments: long strings cut at each boundary", 640, Segment * 5 / 2 / 640, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    std::vector<uint8_t> flat;
    if (c.Flat) flat.assign(size_t(c.Width) * size_t(c.Height), 1);
    const IndexedScreen canvas = Canvas(c.Width, c.Height, c.Colours, flat);
    const Decoded decoded = DecodeFrame(canvas, FrameOf(canvas));
    ASSERT_EQ(decoded.Error, D_GIF_SUCCEEDED) << GifErrorString(decoded.Error);
    EXPECT_TRUE(decoded.Pixels == canvas.Pixels);
  }
}

TEST(GifFrame, TheColourTableAndCodeSizeFollowTheLargestIndexUsed) {
  struct Case {
    std::vector<uint8_t> Pixels;
    int TableSize, CodeSize;
  };
  const Case cases[] = {
      {{0, 1, 1, 0}, 2, 2},         // two colours: the smallest table, and the smallest code size
      {{0, 3, 2, 1}, 4, 2},         // four
      {{0, 15, 7, 9}, 16, 4},       // sixteen: 5-bit codes at the start
      {{16, 0, 0, 0}, 32, 5},       // one index past sixteen
      {{200, 1, 2, 3}, 256, 8},     // the whole palette
      {{128, 64, 32, 1}, 256, 8},   // the highest bit alone decides
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("largest index " + std::to_string(*std::max_element(c.Pixels.begin(), c.Pixels.end())));
    const IndexedScreen canvas = Canvas(2, 2, 2, c.Pixels);
    const std::vector<uint8_t> frame = FrameOf(canvas);
    // graphic control (8 bytes), descriptor (10), the table, then the code size
    ASSERT_GT(frame.size(), size_t(18 + 3 * c.TableSize));
    EXPECT_EQ(frame[17], 0x80 | (std::countr_zero(unsigned(c.TableSize)) - 1));
    EXPECT_EQ(frame[18 + 3 * size_t(c.TableSize)], c.CodeSize);
    const Decoded decoded = DecodeFrame(canvas, frame);
    ASSERT_EQ(decoded.Error, D_GIF_SUCCEEDED) << GifErrorString(decoded.Error);
    EXPECT_EQ(decoded.TableSize, c.TableSize);
    EXPECT_TRUE(decoded.Pixels == c.Pixels);
    EXPECT_EQ(std::memcmp(&frame[18], canvas.Palette, 3), 0) << "the table holds the canvas's colours";
  }
}

// LZW from its definition: the longest string in the table, its code, the string plus the next
// pixel added; resets as the options ask. The codes go through the packer, which follows the
// decoder's table on its own.
std::vector<int> PlainLzwCodes(const std::vector<uint8_t>& pixels, const LzwOptions& o) {
  const int clear = 1 << o.MinCodeSize;
  std::map<std::string, int> table;   // strings of pixels
  int next = 0, since = 0;
  std::vector<int> codes;
  auto reset = [&](bool write) {
    for (int i = 0; write && i < o.LeadingClears; ++i) codes.push_back(clear);
    table.clear();
    for (int p = 0; p < clear && p < 256; ++p) table[std::string(1, char(p))] = p;
    next = clear + 2;
    since = 0;
  };
  reset(o.FirstClear);
  std::string string;
  for (uint8_t pixel : pixels) {
    pixel = uint8_t(pixel & (clear - 1));
    const std::string longer = string + char(pixel);
    if (string.empty() || table.count(longer)) {
      string = longer;
      continue;
    }
    codes.push_back(table[string]);
    ++since;
    if (next < 4096) table[longer] = next++;
    string = std::string(1, char(pixel));
    const bool full = next >= 4096 && o.ClearWhenFull;
    if ((full || (o.ClearEvery > 0 && since >= o.ClearEvery)) && o.LeadingClears > 0) reset(true);
  }
  if (!string.empty()) codes.push_back(table[string]);
  if (o.EndCode) codes.push_back(clear + 1);
  return codes;
}

TEST(GifLzw, TheCodesAreThoseOfPlainLzwAtTheDecodersWidths) {
  struct Case {
    const char* What;
    LzwOptions Options;
    int Colours;
    size_t Count;
  };
  const Case cases[] = {
      {"256 colours through several full tables", {}, 256, 40000},
      {"2 colours", {2, true, 1, true, 0, true}, 2, 30000},
      {"16 colours, a code size above the colours", {6, true, 1, true, 0, true}, 16, 20000},
      {"a full table kept at 12 bits", {8, false, 1, true, 0, true}, 256, 30000},
      {"two clear codes at each reset, one every 300 codes", {5, true, 2, true, 300, true}, 32, 20000},
      {"no clear at the start, no end code", {8, true, 1, false, 0, false}, 256, 10000},
      {"one pixel", {}, 256, 1},
      {"no pixels", {}, 256, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    const Picture picture = NoisePicture(int(c.Count > 0 ? c.Count : 1), 1, c.Colours, 7);
    std::vector<uint8_t> pixels(picture.Pixels.begin(), picture.Pixels.begin() + long(c.Count));
    for (size_t i = 1; i < pixels.size(); i += 3) pixels[i] = pixels[i - 1];   // repeats, so strings grow
    std::vector<uint8_t> ours;
    LzwEncode(pixels.data(), pixels.size(), c.Options, ours);
    EXPECT_TRUE(ours == LzwPackCodes(c.Options.MinCodeSize, PlainLzwCodes(pixels, c.Options)));
  }
}

// Runs of one colour, of lengths up to longest, in turn of colours' colours, each pixel with noise
// in the bits above the code size.
std::vector<uint8_t> RunPixels(size_t count, int colours, int codeSize, uint32_t longest, uint32_t seed) {
  std::vector<uint8_t> pixels;
  uint32_t state = seed;
  auto random = [&state] { return (state = state * 1664525u + 1013904223u) >> 8; };
  while (pixels.size() < count) {
    const uint32_t colour = random() % uint32_t(colours), length = 1 + random() % longest;
    for (uint32_t i = 0; i < length && pixels.size() < count; ++i)
      pixels.push_back(uint8_t(colour | (random() << codeSize)));
  }
  return pixels;
}

TEST(GifLzw, LongRunsOfOneColourGiveTheCodesOfPlainLzw) {
  struct Case {
    const char* What;
    LzwOptions Options;
    int Colours;
    uint32_t Longest;
    size_t Count;
  };
  const Case cases[] = {
      {"16 colours, runs up to 600", {4, true, 1, true, 0, true}, 16, 600, 200000},
      {"2 colours, runs up to 3000", {2, true, 1, true, 0, true}, 2, 3000, 300000},
      {"4 colours, short runs through full tables", {2, true, 1, true, 0, true}, 4, 6, 60000},
      {"16 colours, a reset every 50 codes", {4, true, 1, true, 50, true}, 16, 400, 100000},
      {"a full table kept at 12 bits", {3, false, 1, true, 0, true}, 8, 40, 80000},
      {"5 colours at code size 8", {8, true, 1, true, 0, true}, 5, 300, 50000},
      {"one run to the end", {4, true, 1, true, 0, true}, 1, 100000, 5003},
  };
  LzwTable kept;   // a narrow table through every case: no run of one case is known in the next
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    const int codeSize = c.Options.MinCodeSize;
    const std::vector<uint8_t> pixels = RunPixels(c.Count, c.Colours, codeSize, c.Longest, uint32_t(c.Count));
    std::vector<uint8_t> ours;
    LzwEncode(pixels.data(), pixels.size(), c.Options, ours);
    EXPECT_TRUE(ours == LzwPackCodes(codeSize, PlainLzwCodes(pixels, c.Options)));
    LzwBits segment, fresh;
    LzwTable wide;
    wide.Wide = true;
    LzwEncodeSegment(pixels.data(), pixels.size(), codeSize, kept, segment);
    LzwEncodeSegment(pixels.data(), pixels.size(), codeSize, wide, fresh);
    EXPECT_EQ(segment.BitCount, fresh.BitCount);
    EXPECT_TRUE(segment.Bytes == fresh.Bytes);
  }
}

TEST(GifLzw, OneSegmentJoinedIsTheWholeStream) {
  const Picture picture = PhotoPicture(300, 200, 256);
  LzwTable table;
  LzwBits segment;
  LzwEncodeSegment(picture.Pixels.data(), picture.Pixels.size(), 8, table, segment);
  std::vector<uint8_t> joined, whole;
  LzwJoinSegments(8, &segment, 1, joined);
  LzwEncode(picture.Pixels.data(), picture.Pixels.size(), LzwOptions{}, whole);
  EXPECT_TRUE(joined == whole);
  // the table is kept from one segment to the next: a second encode gives the same codes
  LzwBits again;
  LzwEncodeSegment(picture.Pixels.data(), picture.Pixels.size(), 8, table, again);
  EXPECT_TRUE(again.Bytes == segment.Bytes);
  EXPECT_EQ(again.BitCount, segment.BitCount);
}

TEST(GifLzw, ANarrowTableGivesTheCodesOfAWideOneWhateverItHeldBefore) {
  // one narrow table through code sizes that switch it between its direct and its hashed form,
  // each encode against a fresh wide table: an entry left from the form before would show
  LzwTable narrow;
  for (int colours : {256, 16, 256, 2, 64, 256, 17}) {
    SCOPED_TRACE(colours);
    const Picture picture = colours % 2 ? PlasmaPicture(400, 300, colours) : PhotoPicture(400, 300, colours);
    int size = 2;
    while ((1 << size) < colours) ++size;
    LzwBits ours, wide;
    LzwTable fresh;
    fresh.Wide = true;
    LzwEncodeSegment(picture.Pixels.data(), picture.Pixels.size(), size, narrow, ours);
    LzwEncodeSegment(picture.Pixels.data(), picture.Pixels.size(), size, fresh, wide);
    EXPECT_EQ(ours.BitCount, wide.BitCount);
    EXPECT_TRUE(ours.Bytes == wide.Bytes);
    EXPECT_GT(ours.BitCount, uint64_t(picture.Pixels.size()) / 8) << "the picture is not one colour";
  }
}

TEST(GifLzw, SegmentsEncodedTogetherGiveTheCodesOfEachAlone) {
  // segments of unequal lengths (a lane ends while the others go on, one has no pixels), through
  // full tables, on tables kept from one case to the next (an entry left from before would show),
  // in every form of the table: wide at 256 colours and below, narrow (hashed), and the runs' form
  // of up to 16 colours
  struct Case {
    const char* What;
    int Colours;
    bool Wide;
    std::vector<size_t> Counts;
  };
  const Case cases[] = {
      {"wide, 256 colours, three long segments", 256, true, {90000, 131072, 60001}},
      {"wide, 256 colours, two", 256, true, {5, 70000}},
      {"wide, 64 colours", 64, true, {131072, 131071, 131072}},
      {"wide, 256 colours again, one empty", 256, true, {40000, 0, 9}},
      {"narrow, 256 colours", 256, false, {100000, 77777, 131072}},
      {"narrow, 128 colours, one pixel", 128, false, {1, 50000}},
      {"narrow, 16 colours (the runs' form)", 16, false, {60000, 30000, 45000}},
      {"wide, 2 colours (the runs' form)", 2, true, {20000, 20001}},
  };
  LzwTable keptWide[LzwLanes], keptNarrow[LzwLanes];
  for (LzwTable& table : keptWide) table.Wide = true;
  uint32_t seed = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    int size = 2;
    while ((1 << size) < c.Colours) ++size;
    std::vector<std::vector<uint8_t>> pixels;
    const uint8_t* starts[LzwLanes];
    for (size_t k = 0; k < c.Counts.size(); ++k) {
      // a photograph (long strings), noise with repeats, or runs: each lane's own kind
      const size_t n = c.Counts[k];
      const int side = int(std::sqrt(double(n))) + 1;
      const Picture photo = PhotoPicture(side, side, c.Colours);
      std::vector<uint8_t> lane = k % 2 ? RunPixels(n, c.Colours, size, 7, seed++)
                                        : std::vector<uint8_t>(photo.Pixels.begin(), photo.Pixels.end());
      lane.resize(n);
      pixels.push_back(lane);
    }
    for (size_t k = 0; k < c.Counts.size(); ++k) starts[k] = pixels[k].data();
    LzwBits together[LzwLanes];
    LzwEncodeSegments(starts, c.Counts.data(), c.Counts.size(), size, c.Wide ? keptWide : keptNarrow, together);
    for (size_t k = 0; k < c.Counts.size(); ++k) {
      SCOPED_TRACE(k);
      LzwTable fresh;
      fresh.Wide = true;
      LzwBits alone;
      LzwEncodeSegment(pixels[k].data(), pixels[k].size(), size, fresh, alone);
      EXPECT_EQ(together[k].BitCount, alone.BitCount);
      EXPECT_EQ(together[k].NextWidth, alone.NextWidth);
      EXPECT_TRUE(together[k].Bytes == alone.Bytes);
    }
  }
}

TEST(GifLzw, AFramesSegmentsSideBySideGiveTheCodesOfEachAlone) {
  // the segments of one frame's pixels, LzwSegmentPixels apart, on an array of wide tables kept
  // from one case to the next, at each code size of the direct forms; the last segment shorter,
  // so that the others go on without it, and noise above the code size in the runs' pixels
  struct Case {
    const char* What;
    int CodeSize;
    size_t Segments;
    size_t Last;   // pixels of the last segment
  };
  const Case cases[] = {
      {"256 colours, three segments", 8, 3, 70001},
      {"128 colours, three", 7, 3, LzwSegmentPixels},
      {"64 colours, two", 6, 2, 9},
      {"32 colours, three", 5, 3, 40000},
      {"256 colours again, one", 8, 1, 50000},
      {"256 colours, two, after the smaller sizes", 8, 2, 100000},
  };
  LzwTable kept[LzwLanes];
  for (LzwTable& table : kept) table.Wide = true;
  uint32_t seed = 7;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    const size_t total = (c.Segments - 1) * LzwSegmentPixels + c.Last;
    const int side = int(std::sqrt(double(total))) + 1;
    const Picture photo = PhotoPicture(side, side, 1 << c.CodeSize);
    const std::vector<uint8_t> runs = RunPixels(total, 1 << c.CodeSize, c.CodeSize, 40, seed++);
    std::vector<uint8_t> frame(total);
    // the photograph in even segments, runs in odd ones
    for (size_t at = 0; at < total; ++at) frame[at] = at / LzwSegmentPixels % 2 ? runs[at] : photo.Pixels[at];
    const uint8_t* starts[LzwLanes];
    size_t counts[LzwLanes];
    for (size_t k = 0; k < c.Segments; ++k) {
      starts[k] = frame.data() + k * LzwSegmentPixels;
      counts[k] = k + 1 < c.Segments ? LzwSegmentPixels : c.Last;
    }
    LzwBits together[LzwLanes];
    LzwEncodeSegments(starts, counts, c.Segments, c.CodeSize, kept, together);
    for (size_t k = 0; k < c.Segments; ++k) {
      SCOPED_TRACE(k);
      LzwTable fresh;
      fresh.Wide = true;
      LzwBits alone;
      LzwEncodeSegment(starts[k], counts[k], c.CodeSize, fresh, alone);
      EXPECT_EQ(together[k].BitCount, alone.BitCount);
      EXPECT_EQ(together[k].NextWidth, alone.NextWidth);
      EXPECT_TRUE(together[k].Bytes == alone.Bytes);
    }
  }
}

// Frames of several sizes handed to a pool of the given threads, written to a file.
std::string PoolFile(const std::string& path, int threads) {
  const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  EXPECT_GE(file, 0);
  GifFramePoolStart(file, threads);
  const int sizes[][2] = {{1024, 768}, {1, 1}, {700, 500}, {640, 480}, {1021, 397}, {3, 2}, {1024, 768}};
  int n = 0;
  for (const auto& size : sizes) {
    std::unique_ptr<GifFrameJob> job = GifFramePoolJob();
    const IndexedScreen canvas = Canvas(size[0], size[1], n++ % 2 ? 16 : 256);
    if (n == 1) GifHeaderBytes(1024, 768, job->Head);
    GifFramePrepare(canvas, GifRect{0, 0, size[0], size[1]}, uint16_t(n), *job);
    GifFramePoolSubmit(std::move(job));
  }
  GifFramePoolDrain();
  EXPECT_EQ(GifFramePoolError(), 0);
  GifFramePoolReset();
  close(file);
  std::FILE* f = std::fopen(path.c_str(), "rb");
  std::string bytes;
  for (int c; f && (c = std::fgetc(f)) != EOF;) bytes.push_back(char(c));
  if (f) std::fclose(f);
  return bytes;
}

TEST(GifFramePool, TheFileHasTheSameBytesWithOneThreadAsWithMany) {
  TempDir dir;
  const std::string one = PoolFile(dir.Path() + "/one.gif", 1);
  ASSERT_FALSE(one.empty());
  EXPECT_EQ(one.back(), char(GifTrailer));
  for (int threads : {2, 3, 8}) EXPECT_TRUE(PoolFile(dir.Path() + "/many.gif", threads) == one) << threads;
  int error = 0;
  GifFileType* gif = DGifOpenFileName((dir.Path() + "/one.gif").c_str(), &error);
  ASSERT_NE(gif, nullptr);
  ASSERT_EQ(DGifSlurp(gif), GIF_OK) << GifErrorString(gif->Error);
  EXPECT_EQ(gif->ImageCount, 7) << "every frame, in the order handed over";
  EXPECT_EQ(gif->SavedImages[4].ImageDesc.Width, 1021);
  DGifCloseFile(gif, nullptr);
}

// The address space this process uses now.
uint64_t AddressSpaceInUse() {
  long pages = 0;
  if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  return uint64_t(pages) * uint64_t(sysconf(_SC_PAGESIZE));
}

int ThreadsOfThisProcess() {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) count += entry.is_directory();
  return count;
}

// The body of RecordWithRoom.
void RecordInChild(const std::string& path, uint64_t room, const std::string& one) {
  const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  const int sizes[][2] = {{1024, 768}, {1, 1}, {700, 500}, {640, 480}, {1021, 397}, {3, 2}, {1024, 768}};
  std::vector<std::unique_ptr<GifFrameJob>> jobs;
  int n = 0;
  for (const auto& size : sizes) {
    jobs.push_back(std::make_unique<GifFrameJob>());
    const IndexedScreen canvas = Canvas(size[0], size[1], n++ % 2 ? 16 : 256);
    if (n == 1) GifHeaderBytes(1024, 768, jobs.back()->Head);
    GifFramePrepare(canvas, GifRect{0, 0, size[0], size[1]}, uint16_t(n), *jobs.back());
  }
  const rlimit limit{rlim_t(AddressSpaceInUse() + room), rlim_t(AddressSpaceInUse() + room)};
  setrlimit(RLIMIT_AS, &limit);
  GifFramePoolStart(file);   // a worker for each CPU but one, as far as the limit leaves room
  const int threads = ThreadsOfThisProcess();
  for (std::unique_ptr<GifFrameJob>& job : jobs) GifFramePoolSubmit(std::move(job));
  GifFramePoolDrain();
  const int error = GifFramePoolError();
  GifFramePoolReset();
  close(file);
  if (error == ENOMEM) _exit(2);
  std::FILE* f = std::fopen(path.c_str(), "rb");
  std::string bytes;
  for (int c; f && (c = std::fgetc(f)) != EOF;) bytes.push_back(char(c));
  _exit(error == 0 && bytes == one ? 100 + threads : 1);
}

// In a child process: the frames of PoolFile made, then the address space limited to what is in
// use and room more, then a pool started over them as the recorder starts it. Exits with 100 + the threads
// the process then had when the file has one's bytes, 1 when it differs, 2 when the pool said
// ENOMEM (or, without threads, let it out to its caller, as it does to the recorder).
[[noreturn]] void RecordWithRoom(const std::string& path, uint64_t room, const std::string& one) {
  try {
    RecordInChild(path, room, one);
  } catch (const std::bad_alloc&) {
    _exit(2);
  } catch (...) {
  }
  _exit(1);
}

TEST(GifFramePool, WithTooLittleMemoryForEveryWorkerFewerWriteTheSameBytes) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's shadow memory does not fit under an address space limit";
#endif
  const int cpus = GifFramePoolCpus();
  if (cpus < 3) GTEST_SKIP() << "fewer workers than one need three CPUs";
  TempDir dir;
  const std::string one = PoolFile(dir.Path() + "/one.gif", 1);
  ASSERT_FALSE(one.empty());
  // from room for the frames alone up to room for every worker
  const int all = std::min(cpus - 1, GifMaxWorkers) + 2;
  bool fewer = false;
  int most = 0;
  for (const int mib : {16, 64, 128, 160, 200, 256, 400, 2048}) {
    SCOPED_TRACE(std::to_string(mib) + " MiB of room");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) RecordWithRoom(dir.Path() + "/many.gif", uint64_t(mib) << 20, one);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the process ended by signal " << WTERMSIG(status);
    const int code = WEXITSTATUS(status);
    EXPECT_TRUE(code == 2 || code > 100) << "exit " << code << ": the file differs from the one of one thread";
    const int threads = code > 100 ? code - 100 : 0;
    fewer = fewer || (threads > 1 && threads < all);
    most = std::max(most, threads);
  }
  EXPECT_EQ(most, all)
      << "with room, a worker for each CPU but one (up to the most), the stage and the run's own thread";
  EXPECT_TRUE(fewer) << "with little room, the same bytes from fewer workers";
}

}   // namespace
