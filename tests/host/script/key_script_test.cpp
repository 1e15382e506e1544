// Key scripts: what each token becomes, and the scripts that are refused.
#include <gtest/gtest.h>

#include <unistd.h>

#include "host/script/key_script.h"
#include "support/temp_dir.h"

namespace {

// Each token is parsed as a whole script. Words match in any letter case ("enter", "ESC", "pgdn")
// and come back in one fixed spelling, while a single letter keeps its case: "y" and "Y" share
// scan code 0x15 and differ in Character.
TEST(ParseKeyScript, TokensBecomeTheBytesTheConsoleDelivers) {
  struct Case {
    const char* Token;
    // Character is 0 for keys that have a scan code alone, such as Up (0, 0x48). A Ctrl letter
    // gives its place in the alphabet and keeps the letter's scan code: Ctrl-Z is 0x1A with 0x2C,
    // the code of plain Z.
    uint8_t Character, Scan;
    const char* Name;
  };
  const Case cases[] = {
      {"y", 'y', 0x15, "y"},
      {"Y", 'Y', 0x15, "Y"},
      {"+", '+', 0x0D, "+"},
      {"1", '1', 0x02, "1"},
      {"Z", 'Z', 0x2C, "Z"},
      {"#", '#', 0x04, "#"},
      {"Space", 0x20, 0x39, "Space"},
      {"enter", 0x0D, 0x1C, "Enter"},
      {"ESC", 0x1B, 0x01, "Esc"},
      {"Backspace", 0x08, 0x0E, "Backspace"},
      {"tab", 0x09, 0x0F, "Tab"},
      {"ctrl-d", 0x04, 0x20, "Ctrl-D"},
      {"Ctrl-A", 0x01, 0x1E, "Ctrl-A"},
      {"ctrl-z", 0x1A, 0x2C, "Ctrl-Z"},
      {"Up", 0, 0x48, "Up"},
      {"down", 0, 0x50, "Down"},
      {"Left", 0, 0x4B, "Left"},
      {"Right", 0, 0x4D, "Right"},
      {"Home", 0, 0x47, "Home"},
      {"End", 0, 0x4F, "End"},
      {"PgUp", 0, 0x49, "PgUp"},
      {"pgdn", 0, 0x51, "PgDn"},
      {"Ins", 0, 0x52, "Ins"},
      {"Del", 0, 0x53, "Del"},
      {"Ctrl-Home", 0, 0x77, "Ctrl-Home"},
      {"Ctrl-End", 0, 0x75, "Ctrl-End"},
      {"CTRL-PGUP", 0, 0x84, "Ctrl-PgUp"},
      {"Ctrl-PgDn", 0, 0x76, "Ctrl-PgDn"},
      {"F1", 0, 0x3B, "F1"},
      {"f10", 0, 0x44, "F10"},
      {"F11", 0, 0x85, "F11"},
      {"F12", 0, 0x86, "F12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Token);
    std::vector<ScriptKey> keys;
    std::string error;
    ASSERT_EQ(ParseKeyScript(c.Token, keys, error), KeyScriptResult::Ok) << error;
    // An assertion that stops the test, since the lines below read keys[0], which does not exist
    // when the vector is empty.
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].Character, c.Character);
    EXPECT_EQ(keys[0].Scan, c.Scan);
    EXPECT_EQ(keys[0].Name, c.Name);
    EXPECT_FALSE(keys[0].IsBreak);
    // A token with no timing before it gets OnBlock.
    EXPECT_EQ(keys[0].Timing, KeyTiming::OnBlock);
  }
}

// The script has six tokens but yields four keys, because @wait and @poll only set the timing of
// the key that follows. Spaces, tabs and newlines all separate tokens, also at either end.
TEST(ParseKeyScript, TimingsApplyToTheNextKeyOnly) {
  std::vector<ScriptKey> keys;
  std::string error;
  ASSERT_EQ(ParseKeyScript("  a\n@wait:2500 Space\t@poll:3 break Esc ", keys, error), KeyScriptResult::Ok);
  ASSERT_EQ(keys.size(), 4u);
  EXPECT_EQ(keys[0].Timing, KeyTiming::OnBlock);
  EXPECT_EQ(keys[1].Timing, KeyTiming::AfterMs);
  EXPECT_EQ(keys[1].Amount, 2500u);
  EXPECT_EQ(keys[2].Timing, KeyTiming::AtPoll);
  EXPECT_EQ(keys[2].Amount, 3u);
  EXPECT_TRUE(keys[2].IsBreak);
  EXPECT_EQ(keys[2].Name, "Break");
  // Break used up @poll:3, so Esc is back to the default timing.
  EXPECT_EQ(keys[3].Timing, KeyTiming::OnBlock);
  EXPECT_EQ(keys[3].Name, "Esc");
}

TEST(ParseKeyScript, BadScriptsAreRefusedWithTheTokenNamed) {
  struct Case {
    const char* Script;
    const char* Reason;
  };
  // "yy" is one unknown token, not two y keys. 99999999999 is more than 32 bits hold and is
  // refused, not wrapped. The long token has 42 bytes, of which the message quotes 40 and then
  // gives the full length; control bytes are quoted as visible escapes.
  const Case cases[] = {
      {"a Foo", "'Foo'"},
      {"yy", "'yy'"},
      {"F13", "'F13'"},
      {"@wait:", "'@wait:'"},
      {"@wait:1s x", "'@wait:1s'"},
      {"@poll:0 x", "'@poll:0'"},
      {"@later:5 x", "'@later:5'"},
      {"@wait:99999999999 x", "'@wait:99999999999'"},
      {"@wait:5 @poll:2 x", "two timings"},
      {"x @wait:5", "no key after it"},
      {"Ctrl-1", "'Ctrl-1'"},
      {"Ctrl-AB", "'Ctrl-AB'"},
      {"a bcdefghijklmnopqrstuvwxyzabcdefghijklmnopq",
       "unknown key 'bcdefghijklmnopqrstuvwxyzabcdefghijklmno...' (the first 40 of 42 bytes)"},
      {"a \x01\x02", "unknown key '\\x01\\x02'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Script);
    std::vector<ScriptKey> keys;
    std::string error;
    EXPECT_EQ(ParseKeyScript(c.Script, keys, error), KeyScriptResult::Bad);
    // Only a part of the message is compared, so the wording around it may change.
    EXPECT_NE(error.find(c.Reason), std::string::npos) << error;
  }
}

// A keys file is read whole up to the bound and refused past it, whether it ends there or
// never ends; a pipe is read to its end; what is not a readable file is refused, saying why.
TEST(ReadKeyScriptFile, ReadsUpToTheBoundAndRefusesWhatIsNotAShortFile) {
  TempDir dir;
  // Exactly the limit must pass; past.keys, one byte longer, is the smallest file that must fail.
  const std::string atBound(KeyScriptFileLimit, ' ');
  dir.Write("empty.keys", "");
  dir.Write("bound.keys", atBound);
  dir.Write("past.keys", atBound + "x");
  dir.Write("folder/a.keys", "Space");
  int pipeEnds[2];
  ASSERT_EQ(0, pipe(pipeEnds));
  ASSERT_EQ(6, write(pipeEnds[1], "Space\n", 6));
  // The write end has to be closed before the pipe is read: a reader sees the end of a pipe only
  // when no writer is left, and would otherwise wait forever.
  close(pipeEnds[1]);
  struct Case {
    std::string Path;
    KeyScriptResult Result;
    size_t Length;        // of the text read
    const char* Reason;   // part of the error; null when read
  };
  // The pipe and /dev/zero have no useful file size, so the bound must hold on the bytes actually
  // read.
  const Case cases[] = {
      {dir.Path() + "/empty.keys", KeyScriptResult::Ok, 0, nullptr},
      {dir.Path() + "/bound.keys", KeyScriptResult::Ok, KeyScriptFileLimit, nullptr},
      {"/dev/fd/" + std::to_string(pipeEnds[0]), KeyScriptResult::Ok, 6, nullptr},
      {dir.Path() + "/past.keys", KeyScriptResult::Bad, 0, "a key script of at most 1048576 bytes"},
      {"/dev/zero", KeyScriptResult::Bad, 0, "holds more, or never ends"},
      {dir.Path() + "/folder", KeyScriptResult::Bad, 0, "a readable file; this one is a directory"},
      {dir.Path() + "/missing.keys", KeyScriptResult::Bad, 0, "cannot be opened (No such file or directory)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Path);
    // The text starts out filled, so the expected length of 0 for an empty or refused file shows
    // that the old content is gone.
    std::string text = "left from before", error;
    EXPECT_EQ(c.Result, ReadKeyScriptFile(c.Path, text, error));
    EXPECT_EQ(c.Length, text.size());
    if (c.Reason) {
      EXPECT_NE(std::string::npos, error.find(c.Reason)) << error;
    }
  }
  // Closed only after the loop, because the /dev/fd path names this descriptor and works only
  // while it is open.
  close(pipeEnds[0]);
}

TEST(StripScriptComments, DropsCommentLinesAndKeepsTheRest) {
  std::vector<ScriptKey> keys;
  std::string error;
  // Foo is no key, so parsing fails if the indented comment line is kept. The last line stays
  // whole and gives three keys.
  const std::string file = "# picker\nDown Space\n  # indented comment Foo\nEnter # k\n";
  ASSERT_EQ(ParseKeyScript(StripScriptComments(file), keys, error), KeyScriptResult::Ok) << error;
  // Names are collected in order, so one comparison checks their count, order and spelling.
  std::vector<std::string> names;
  for (const ScriptKey& key : keys) names.push_back(key.Name);
  // a "#" that does not open its line is the # key
  EXPECT_EQ(names, (std::vector<std::string>{"Down", "Space", "Enter", "#", "k"}));
}

}   // namespace
