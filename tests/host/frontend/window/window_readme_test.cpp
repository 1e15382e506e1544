// The README's examples, each run as written: from a fresh top folder that holds build/viewer (the
// executable under test) and build/samples (the bundled samples), one shell command a line, in the
// README's order. The --record run is in a window on Xvfb with two keys typed and then closed;
// the others are headless, as they are without a display. And the README's picture, made again
// in other folders.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "host/frontend/window/window_xvfb.h"

namespace {

using namespace window_xvfb;

// The README's example commands: its lines "    build/viewer ...", the synopsis left out.
std::vector<std::string> ReadmeExamples() {
  std::vector<std::string> examples;
  for (const std::string& line : Lines(VIEWER_README))
    if (line.rfind("    build/viewer ", 0) == 0 && line.find('[') == std::string::npos)
      examples.push_back(line.substr(4));
  return examples;
}

// Runs the command with sh in the folder, on the display (headless when it is empty), standard
// error into errFd.
pid_t StartShell(const std::string& command, const std::string& folder, const std::string& display, int errFd) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (chdir(folder.c_str()) != 0) _exit(126);
  if (display.empty()) unsetenv("DISPLAY");
  else setenv("DISPLAY", display.c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("SDL_VIDEODRIVER");
  dup2(errFd, 2);
  execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
  _exit(127);
}

std::string ReadTextFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> KeysRead(const std::string& trace) {
  std::vector<std::string> keys;
  for (const std::string& line : Lines(trace))
    if (line.rfind("key ", 0) == 0) keys.push_back(line);
  return keys;
}

class ReadmeOnXvfb : public WindowOnXvfb {};

TEST_P(ReadmeOnXvfb, EachExampleRunsAsWrittenOverTheSamples) {
  const std::vector<std::string> examples = ReadmeExamples();
  ASSERT_GE(examples.size(), 4u) << "the README's examples were not found";
  // the fresh top folder
  TempDir top;
  namespace fs = std::filesystem;
  fs::create_directories(top.Path() + "/build/samples");
  fs::create_symlink(GetParam(), top.Path() + "/build/viewer");
  int samples = 0;
  for (const auto& entry : fs::directory_iterator(VIEWER_SAMPLES))
    if (entry.path().extension() == ".gif") {
      fs::copy_file(entry.path(), top.Path() + "/build/samples/" + entry.path().filename().string());
      ++samples;
    }
  ASSERT_GT(samples, 4);
  for (const std::string& example : examples) {
    SCOPED_TRACE(example);
    const std::string errors = dir_.Path() + "/stderr.txt";
    FILE* errorFile = std::fopen(errors.c_str(), "w");
    Child run;
    if (example.find("--record=") != std::string::npos) {
      // a person's run in the window: two keys, then the window closed
      VirtualScreen screen(1366, 768);
      ASSERT_TRUE(screen.Ready());
      run.Pid = StartShell(example, top.Path(), screen.Name(), fileno(errorFile));
      std::fclose(errorFile);
      // sh may start the viewer as a process of its own: its window is the one on the screen
      Window w = 0;
      for (auto end = Clock::now() + Patience; Clock::now() < end && !w;
           std::this_thread::sleep_for(std::chrono::milliseconds(10)))
        w = screen.AnyWindow();
      ASSERT_NE(w, 0u);
      for (int key = 0; key < 2; ++key) {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        screen.Press(w, XK_space);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
      screen.Close(w);
      EXPECT_EQ(run.Wait(), 0);
    } else {
      run.Pid = StartShell(example, top.Path(), "", fileno(errorFile));
      std::fclose(errorFile);
      EXPECT_EQ(run.Wait(), 0);
    }
    EXPECT_EQ(ProgramLines(Lines(errors)), std::vector<std::string>{});
  }
  // the first example: three pictures, then Esc's file list of the samples, then the end
  const std::vector<std::string> list = Lines(top.Path() + "/out/a/0004.txt");
  EXPECT_TRUE(std::any_of(list.begin(), list.end(), [](const std::string& row) {
    return row.find("PHOTO640") != std::string::npos;
  })) << "no file list of the samples after Esc";
  // the replay read the keys the window run recorded, in order
  const std::vector<std::string> replayed = KeysRead(top.Path() + "/trace.txt");
  EXPECT_EQ(replayed, (std::vector<std::string>{"key Space", "key Space", "key Break"}));
}

// The README's picture as scripts/readme-gif makes it, made in two checkouts of different names
// and depths: both give the committed docs/viewer.gif byte for byte (no folder name in it).
TEST_P(ReadmeOnXvfb, TheReadmePictureIsTheSameFromAnyFolder) {
  std::string command;
  for (const std::string& line : Lines(VIEWER_SOURCE "/scripts/readme-gif"))
    if (line.rfind("../viewer ", 0) == 0) command = line;
  ASSERT_FALSE(command.empty()) << "no viewer command in scripts/readme-gif";
  namespace fs = std::filesystem;
  TempDir checkouts;
  for (const std::string& name : {std::string("a"), std::string("a much longer name/and deeper/viewer")}) {
    SCOPED_TRACE(name);
    const std::string top = checkouts.Path() + "/" + name;
    fs::create_directories(top + "/build/samples");
    fs::create_directories(top + "/docs");
    fs::copy_file(VIEWER_SOURCE "/docs/readme-gif.keys", top + "/docs/readme-gif.keys");
    fs::create_symlink(GetParam(), top + "/build/viewer");
    for (const auto& entry : fs::directory_iterator(VIEWER_SAMPLES))
      if (entry.path().extension() == ".gif")
        fs::copy_file(entry.path(), top + "/build/samples/" + entry.path().filename().string());
    const std::string errors = dir_.Path() + "/stderr.txt";
    FILE* errorFile = std::fopen(errors.c_str(), "w");
    Child run;
    run.Pid = StartShell(command, top + "/build/samples", "", fileno(errorFile));
    std::fclose(errorFile);
    ASSERT_EQ(run.Wait(), 0);
    EXPECT_TRUE(ReadTextFile(top + "/docs/viewer.gif") == ReadTextFile(VIEWER_SOURCE "/docs/viewer.gif"))
        << "differs from docs/viewer.gif: run scripts/readme-gif after a change to the screens";
  }
}

INSTANTIATE_TEST_SUITE_P(Binaries, ReadmeOnXvfb, testing::Values(VIEWER_BINARY, VIEWER186_BINARY),
                         [](const testing::TestParamInfo<std::string>& info) {
                           return info.param == VIEWER186_BINARY ? std::string("viewer186") : std::string("viewer");
                         });

}   // namespace
