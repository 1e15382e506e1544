// The option scanner and the option table over command lines, for both switch characters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/settings.h"
#include "display/mode_set.h"
#include "files/file_list.h"
#include "pc/pc.h"
#include "shell/options.h"
#include "shell/startup.h"

namespace {

// What a command line leaves in the records the options set.
struct Outcome {
  // The defaults are what an empty command line leaves after a reset, so they must follow the
  // program's own. A case then states only what its options change.
  uint16_t SlideShow = 0;
  uint16_t QuitAtEndRestore = 0;
  uint16_t QuitAtEndKeep = 0;
  int32_t DelayMs = 0;
  uint16_t AutoMode = 1;
  uint16_t ModeOneLarger = 0;
  uint16_t ModeNumber = 0x101;
  uint16_t DarkestBackground = 0;
  uint16_t BackgroundGiven = 0;
  int16_t BackgroundIndex = 0;
  uint16_t StoreKind = 2;
  uint16_t Stretch = 0;
  std::vector<std::string> Files;   // the arguments left as file names
};

struct Case {
  const char* Name;
  std::vector<std::string> Args;   // '%' stands for the switch character
  Outcome Expected;
};

// The parameter is a plain function pointer, so the lambdas passed in the table cannot capture
// anything.
Outcome With(void (*change)(Outcome&)) {
  Outcome outcome;
  change(outcome);
  return outcome;
}

std::string Spelled(const std::string& arg, char switchChar) {
  std::string out = arg;
  // Every '%' is replaced, wherever it stands, so no case can contain a literal one.
  for (char& c : out)
    if (c == '%') c = switchChar;
  return out;
}

// Scans a command line as start-up does and reports what the options left.
Outcome Scan(const std::vector<std::string>& args, char switchChar) {
  PcConfig config;
  config.SwitchChar = switchChar;
  // Both resets come before the scan: the PC takes the switch character from the config, and the
  // settings and the scanner must not carry anything over from the previous case.
  PcReset(config);
  ResetProgram();
  std::vector<std::string> spelled{"VIEWER"};
  for (const std::string& arg : args) spelled.push_back(Spelled(arg, switchChar));
  // The pointers are taken only once the vector is complete, because a push_back that reallocates
  // would move the strings and leave earlier pointers dangling.
  std::vector<char*> argv;
  for (std::string& arg : spelled) argv.push_back(arg.data());
  argv.push_back(nullptr);
  // The count comes from the strings, so the closing null pointer is not part of it.
  int16_t argc = int16_t(spelled.size()), letter;
  // The argument must be used before the next GetOption, which replaces or clears it. A '?' marks
  // a letter to skip and does not end the scan; only -1 does.
  while ((letter = GetOption(argc, argv.data(), OptionString)) != -1)
    if (letter != '?') ApplyOption(letter, OptionScanner.OptionArgument);
  Outcome got;
  got.SlideShow = Settings.SlideShow;
  got.QuitAtEndRestore = Settings.QuitAtEndRestore;
  got.QuitAtEndKeep = Settings.QuitAtEndKeep;
  got.DelayMs = Settings.DelayMs;
  got.AutoMode = Settings.AutoMode;
  got.ModeOneLarger = Settings.ModeOneLarger;
  got.ModeNumber = VideoState.ModeNumber;
  got.DarkestBackground = Settings.DarkestBackground;
  got.BackgroundGiven = Settings.BackgroundGiven;
  got.BackgroundIndex = Settings.BackgroundIndex;
  got.StoreKind = Settings.StoreKind;
  got.Stretch = Settings.Stretch;
  // The scanner stops with its index at the first argument it did not consume, so everything from
  // there on is a file name.
  for (int i = OptionScanner.OptionIndex; i < argc; ++i) got.Files.push_back(argv[i]);
  return got;
}

void ExpectOutcome(const Outcome& want, const Outcome& got, char switchChar) {
  EXPECT_EQ(want.SlideShow, got.SlideShow);
  EXPECT_EQ(want.QuitAtEndRestore, got.QuitAtEndRestore);
  EXPECT_EQ(want.QuitAtEndKeep, got.QuitAtEndKeep);
  EXPECT_EQ(want.DelayMs, got.DelayMs);
  EXPECT_EQ(want.AutoMode, got.AutoMode);
  EXPECT_EQ(want.ModeOneLarger, got.ModeOneLarger);
  EXPECT_EQ(want.ModeNumber, got.ModeNumber);
  EXPECT_EQ(want.DarkestBackground, got.DarkestBackground);
  EXPECT_EQ(want.BackgroundGiven, got.BackgroundGiven);
  EXPECT_EQ(want.BackgroundIndex, got.BackgroundIndex);
  EXPECT_EQ(want.StoreKind, got.StoreKind);
  EXPECT_EQ(want.Stretch, got.Stretch);
  std::vector<std::string> files;
  // Expected names go through the same spelling as the arguments: "%k" left as a file is "-k" in
  // one run and "/k" in the other.
  for (const std::string& file : want.Files) files.push_back(Spelled(file, switchChar));
  EXPECT_EQ(files, got.Files);
}

// The table is built once, on the first call, and keeps its '%' marks; Scan and ExpectOutcome
// spell them for each switch character.
const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"no arguments", {}, Outcome{}},
      {"two letters in one argument", {"%kr"}, With([](Outcome& o) {
         o.SlideShow = 1;
         o.QuitAtEndRestore = 1;
       })},
      {"letter with its argument attached, then a file", {"%kw100", "a.gif"}, With([](Outcome& o) {
         o.SlideShow = 1;
         // The number is multiplied by ten, here 100 to 1000, and takes the rest of its argument.
         o.DelayMs = 1000;
         o.Files = {"a.gif"};
       })},
      {"delay with a separator", {"%w:250"}, With([](Outcome& o) { o.DelayMs = 2500; })},
      {"delay in the next argument", {"%w", "250"}, With([](Outcome& o) { o.DelayMs = 2500; })},
      {"delay without a number", {"%wxy"}, Outcome{}},
      {"delay as the last argument is missing and ignored", {"%k", "%w"}, With([](Outcome& o) { o.SlideShow = 1; })},
      {"delay multiplied in 32 bits", {"%w400000000"}, With([](Outcome& o) {
         // 4000000000 does not fit a signed 32-bit value and is stored as 4000000000 - 4294967296
         // = -294967296.
         o.DelayMs = int32_t(uint32_t(4000000000u));
       })},
      {"mode after a colon", {"%v:x"}, With([](Outcome& o) {
         o.AutoMode = 0;
         o.ModeNumber = 0x105;
       })},
      {"mode attached", {"%vx"}, With([](Outcome& o) {
         o.AutoMode = 0;
         o.ModeNumber = 0x105;
       })},
      {"mode in the next argument", {"%v", "x"}, With([](Outcome& o) {
         o.AutoMode = 0;
         o.ModeNumber = 0x105;
       })},
      {"mode letters in upper case", {"%VM"}, With([](Outcome& o) {
         // Both the option letter and its argument are accepted in upper case.
         o.AutoMode = 0;
         o.ModeNumber = 0x12;
       })},
      {"mode letter outside the table keeps 101h", {"%vq"}, With([](Outcome& o) { o.AutoMode = 0; })},
      {"mode one larger", {"%v1"}, With([](Outcome& o) {
         // The digit sets a flag only; the mode number stays at 101h.
         o.AutoMode = 0;
         o.ModeOneLarger = 1;
       })},
      {"background index", {"%b7"}, With([](Outcome& o) {
         o.BackgroundGiven = 1;
         o.BackgroundIndex = 7;
       })},
      {"background index keeps its low 16 bits", {"%b70000"}, With([](Outcome& o) {
         // 70000 - 65536 leaves 4464.
         o.BackgroundGiven = 1;
         o.BackgroundIndex = int16_t(70000 & 0xFFFF);
       })},
      {"darkest background", {"%bd"}, With([](Outcome& o) { o.DarkestBackground = 1; })},
      {"background after a colon is ignored", {"%b:7"}, Outcome{}},
      {"EMS store", {"%me"}, With([](Outcome& o) { o.StoreKind = 1; })},
      {"store after a colon is ignored", {"%m:e"}, Outcome{}},
      {"keep at the end", {"%E"}, With([](Outcome& o) { o.QuitAtEndKeep = 1; })},
      {"doubled switch character ends the options and is consumed", {"%%", "%k"}, With([](Outcome& o) {
         // The doubled character itself is gone from the list, while "%k" behind it stays a name
         // and starts no slide show.
         o.Files = {"%k"};
       })},
      {"switch character alone ends the options and is consumed", {"%", "%k"}, With([](Outcome& o) {
         o.Files = {"%k"};
       })},
      {"a file name ends the options", {"a.gif", "%k"}, With([](Outcome& o) {
         // Here the argument that ends the scan is kept, since it is a file name itself.
         o.Files = {"a.gif", "%k"};
       })},
      {"an unknown letter is ignored and scanning goes on", {"%q", "%k", "a.gif"}, With([](Outcome& o) {
         o.SlideShow = 1;
         o.Files = {"a.gif"};
       })},
      {"a colon as a letter is ignored", {"%:", "%r"}, With([](Outcome& o) { o.QuitAtEndRestore = 1; })},
      {"an unknown letter inside a group", {"%kqr"}, With([](Outcome& o) {
         // The scanner resumes at the next letter of the same argument, so r still counts after
         // the unknown q.
         o.SlideShow = 1;
         o.QuitAtEndRestore = 1;
       })},
      {"s is not an option", {"%s", "%k"}, With([](Outcome& o) { o.SlideShow = 1; })},
  };
  return cases;
}

TEST(OptionScanner, CommandLinesGiveTheirSettingsForBothSwitchCharacters) {
  for (char switchChar : {'-', '/'}) {
    for (const Case& c : Cases()) {
      SCOPED_TRACE(std::string(c.Name) + " with " + switchChar);
      ExpectOutcome(c.Expected, Scan(c.Args, switchChar), switchChar);
    }
  }
}

TEST(OptionScanner, TheOtherSwitchCharacterOpensNoOption) {
  // The name also ends the scan, so it must come back unchanged in the file list.
  Outcome got = Scan({"/k"}, '-');
  EXPECT_EQ(0, got.SlideShow);
  EXPECT_EQ(std::vector<std::string>{"/k"}, got.Files);
}

TEST(OptionScanner, DirectoryListIsCutTo255Characters) {
  std::string list(300, 'A');
  // The semicolon shows that a separator inside the list does not end the argument.
  list[10] = ';';
  for (char switchChar : {'-', '/'}) {
    SCOPED_TRACE(switchChar);
    Scan({"%d" + list, "x.gif"}, switchChar);
    EXPECT_EQ(list.substr(0, 255), std::string(FileList.DirList));
    // A short list after the long one must read back alone, without the tail of the 255
    // characters. It also covers the upper-case letter and a list in the next argument.
    Scan({"%D", "C:\\PICS;D:\\"}, switchChar);
    EXPECT_EQ("C:\\PICS;D:\\", std::string(FileList.DirList));
  }
}

TEST(OptionScanner, ArgumentOfTheLetterIsReportedAndClearedAfterward) {
  // The arguments below are written with '-', so this test relies on that being the default switch
  // character.
  PcReset(PcConfig{});
  ResetProgram();
  // GetOption takes writable char pointers, so the arguments live in strings and not in literals.
  std::string a0 = "VIEWER", a1 = "-kv", a2 = "t", a3 = "-r";
  char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), nullptr};
  EXPECT_EQ('k', GetOption(4, argv, OptionString));
  EXPECT_EQ(nullptr, OptionScanner.OptionArgument);
  // The v ends its argument, so its value is taken from the next one, "t".
  EXPECT_EQ('v', GetOption(4, argv, OptionString));
  EXPECT_STREQ("t", OptionScanner.OptionArgument);
  // Both "-kv" and "t" are used up, and the index points at "-r".
  EXPECT_EQ(3, OptionScanner.OptionIndex);
  EXPECT_EQ('r', GetOption(4, argv, OptionString));
  // A leftover "t" here would be handed to r as if it were its own.
  EXPECT_EQ(nullptr, OptionScanner.OptionArgument);
  EXPECT_EQ(-1, GetOption(4, argv, OptionString));
  // The index equals the argument count: no file names are left.
  EXPECT_EQ(4, OptionScanner.OptionIndex);
}

}   // namespace
