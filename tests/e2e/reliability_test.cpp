// Hostile things named as pictures, through both executables: FIFOs, devices, sockets and
// directories are refused at once and the play list goes on; files too large for the reader's
// 32-bit length are refused unread; streams without an end code end where the file does; a
// slide show whose script cannot be delivered still ends.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "e2e/viewer_process.h"
#include "support/gif_fixtures.h"
#include "support/trace_lines.h"

namespace {

class Reliability : public ViewerBinaryTest {};

std::vector<uint8_t> SmallPicture(int seed) {
  std::vector<uint8_t> pixels(32 * 20);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t((i + size_t(seed)) % 4);
  return MakeGif(32, 20, pixels, 4);
}

// The names the program opened, in order, with the outcome: "A.GIF ok", "FIFO.GIF fail".
std::vector<std::string> Opens(const ViewerResult& result) {
  std::vector<std::string> opens;
  for (const std::string& line : result.Trace)
    if (line.rfind("open ", 0) == 0) opens.push_back(line.substr(5));
  return opens;
}

// Binds a UNIX socket at path; the descriptor, or -1.
int BindSocket(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return -1;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  int s = socket(AF_UNIX, SOCK_STREAM, 0);
  if (s >= 0 && bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(s);
    return -1;
  }
  return s;
}

// A FIFO nobody writes to, a character device, a socket and a directory, each named as the first
// picture: the open fails at once (the FIFO does not block), the name with ".gif" is tried as for
// a missing file, and the program shows the next picture.
TEST_P(Reliability, NonRegularFilesAreRefusedAtOnceAndTheListGoesOn) {
  TempDir dir;
  dir.Write("A.GIF", SmallPicture(1));
  ASSERT_EQ(0, mkfifo((dir.Path() + "/FIFO.GIF").c_str(), 0644));
  ASSERT_EQ(0, mkdir((dir.Path() + "/DIR.GIF").c_str(), 0755));
  const int socket = BindSocket(dir.Path() + "/SOCK.GIF");
  struct Case {
    const char* Name;
    std::string Path;   // as given on the command line
  } cases[] = {
      {"FIFO", "FIFO.GIF"},
      {"directory", "DIR.GIF"},
      {"character device", "C:\\dev\\null"},
      {"socket", "SOCK.GIF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.Path == "SOCK.GIF" && socket < 0) {
      std::printf("no UNIX socket could be bound in %s; the socket case is skipped\n", dir.Path().c_str());
      continue;
    }
    ViewerRun run = NewRun();
    run.WorkDir = dir.Path();
    run.Args = {c.Path, "A.GIF"};
    run.Keys = "Space";
    const ViewerResult result = RunViewer(run);
    EXPECT_EQ(0, result.ExitCode);
    const std::vector<std::string> opens = Opens(result);
    ASSERT_GE(opens.size(), 3u);
    EXPECT_EQ((std::vector<std::string>{c.Path + " fail", c.Path + ".gif fail", "A.GIF ok"}),
              std::vector<std::string>(opens.begin(), opens.begin() + 3));
    EXPECT_GE(TraceCount(result.Trace, "mode 2Eh"), 1) << "A was not shown";
  }
  if (socket >= 0) close(socket);
}

// Sparse files of 3 GB and 5 GB that begin with a whole 800 x 600 picture: the reader's file
// length is a signed 32-bit number, so both are refused as not readable before anything is read
// (a read would show the picture in mode 30h), and the next picture is shown.
TEST_P(Reliability, FilesBeyondTheReadersLengthAreRefusedUnread) {
  TempDir dir;
  dir.Write("A.GIF", SmallPicture(2));
  std::vector<uint8_t> pixels(800 * 600, 1);
  const std::vector<uint8_t> large = MakeGif(800, 600, pixels, 2);
  for (const long long gigabytes : {3LL, 5LL}) {
    SCOPED_TRACE(std::to_string(gigabytes) + " GB");
    const std::string path = dir.Write("BIG.GIF", large);
    if (truncate(path.c_str(), gigabytes << 30) != 0) {
      std::printf("no sparse file of %lld GB in %s; skipped\n", gigabytes, dir.Path().c_str());
      continue;
    }
    ViewerRun run = NewRun();
    run.WorkDir = dir.Path();
    run.Args = {"BIG.GIF", "A.GIF"};
    run.Keys = "Space";
    const ViewerResult result = RunViewer(run);
    EXPECT_EQ(0, result.ExitCode);
    const std::vector<std::string> opens = Opens(result);
    ASSERT_GE(opens.size(), 2u);
    EXPECT_EQ("BIG.GIF ok", opens[0]);
    EXPECT_EQ("A.GIF ok", opens[1]);
    EXPECT_EQ(0, TraceCount(result.Trace, "mode 30h")) << "the large file was read";
    EXPECT_GE(TraceCount(result.Trace, "mode 2Eh"), 1) << "A was not shown";
  }
}

// Image data without an end code (and without the terminator or trailer), and a file of clear
// codes only: the decode ends where the file ends, the picture so far is shown and the keys go on.
TEST_P(Reliability, StreamsWithoutAnEndCodeEndWhereTheFileEnds) {
  TempDir dir;
  std::vector<uint8_t> pixels(64 * 48);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i % 7);
  GifStream open;
  open.GlobalTable = RampPalette(8);
  GifImage image;
  image.Width = 64;
  image.Height = 48;
  image.Pixels = pixels;
  image.EndCode = false;
  image.Terminator = false;
  open.Images.push_back(image);
  open.Trailer = false;
  dir.Write("OPEN.GIF", EncodeGif(open));
  // Clear codes at code size 2 (3 bits: 100) for half a megabyte, in full sub-blocks.
  GifBytes clears;
  clears.Text("GIF89a").U16(64).U16(48).U8(0x81).U8(0).U8(0).Raw(RampPalette(4)).U8(0x2C);
  clears.U16(0).U16(0).U16(64).U16(48).U8(0).U8(2);
  std::vector<uint8_t> codes;
  for (int i = 0; i < 2048 * 255; ++i) codes.push_back(uint8_t(i % 3 == 0 ? 0x24 : i % 3 == 1 ? 0x49 : 0x92));
  dir.Write("CLEARS.GIF", clears.Blocks(codes, 255, false).Take());
  dir.Write("A.GIF", SmallPicture(3));
  ViewerRun run = NewRun();
  run.WorkDir = dir.Path();
  run.Args = {"-r", "OPEN.GIF", "CLEARS.GIF", "A.GIF"};
  run.Keys = "Space Space Space";
  const ViewerResult result = RunViewer(run);
  EXPECT_EQ(0, result.ExitCode);
  // OPEN drawn, CLEARS and A redisplayed, OPEN decoded into the store again before -r ends
  EXPECT_EQ((std::vector<std::string>{"OPEN.GIF ok", "CLEARS.GIF ok", "A.GIF ok", "OPEN.GIF ok"}), Opens(result));
  EXPECT_EQ(3, TraceCount(result.Trace, "mode 2Eh"));
  EXPECT_EQ(3, TraceCount(result.Trace, "key Space"));
}

// A slide show never blocks, so a script key that waits for a blocking read never comes; the
// run still ends, by the host's Break an hour of virtual time after the start.
TEST_P(Reliability, ASlideShowWhoseNextKeyWaitsForABlockStillEnds) {
  TempDir dir;
  dir.Write("A.GIF", SmallPicture(4));
  dir.Write("B.GIF", SmallPicture(5));
  ViewerRun run = NewRun();
  run.WorkDir = dir.Path();
  run.Args = {"-k", "-w6000", "A.GIF", "B.GIF"};
  run.Keys = "Space";
  const ViewerResult result = RunViewer(run);
  EXPECT_EQ(0, result.ExitCode);
  EXPECT_EQ(1, TraceCount(result.Trace, "key Break"));
  EXPECT_EQ(0, TraceCount(result.Trace, "key Space"));
  EXPECT_GE(TraceCount(result.Trace, "open A.GIF ok"), 30);   // a minute per picture for an hour
}

INSTANTIATE_FOR_BOTH_VIEWERS(Reliability);

}   // namespace
