// The help text's key tables and the README's are one list: every row of the README's two key
// tables, read without its backticks, is the row of the same place in the help's tables. And the
// keys the help's rows press are the keys the program's dispatchers take from their key tables.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/letter_case.h"
#include "control/commands.h"
#include "control/key_codes.h"
#include "control/key_lists.h"
#include "control/keys.h"
#include "control/picker.h"
#include "host/options/host_options.h"
#include "host/options/key_help.h"

namespace {

using Rows = std::vector<std::pair<std::string, std::string>>;

std::string Trim(std::string text) {
  text.erase(0, text.find_first_not_of(' '));
  text.erase(text.find_last_not_of(' ') + 1);
  std::string plain;
  for (char c : text)
    if (c != '`') plain += c;
  return plain;
}

// The "| key | what it does |" tables under "## Keys", in order, without their heading rows.
std::vector<Rows> ReadmeKeyTables() {
  std::ifstream file(VIEWER_README);
  std::string line;
  bool inKeys = false;
  std::vector<Rows> tables;
  bool inTable = false;
  while (std::getline(file, line)) {
    if (line.rfind("## ", 0) == 0) inKeys = line == "## Keys";
    if (!inKeys) continue;
    if (line.rfind("| key |", 0) == 0) {
      tables.emplace_back();
      inTable = true;
      continue;
    }
    if (!inTable || line.rfind("|---", 0) == 0) continue;
    if (line.empty() || line[0] != '|') {
      inTable = false;
      continue;
    }
    size_t middle = line.find(" | ");
    tables.back().emplace_back(Trim(line.substr(1, middle - 1)),
                               Trim(line.substr(middle + 3, line.size() - middle - 5)));
  }
  return tables;
}

Rows RowsOf(const std::vector<KeyHelp>& keys) {
  Rows rows;
  for (const KeyHelp& key : keys) rows.emplace_back(key.Keys, key.Action);
  return rows;
}

TEST(KeyHelp, TheReadmeListsTheKeysOfTheHelpText) {
  std::vector<Rows> tables = ReadmeKeyTables();
  ASSERT_EQ(2u, tables.size()) << "the viewer's and the file list's tables under ## Keys";
  EXPECT_EQ(RowsOf(ViewerKeyHelp()), tables[0]);
  EXPECT_EQ(RowsOf(PickerKeyHelp()), tables[1]);
  std::string help = HostHelpText();
  for (const KeyHelp& key : ViewerKeyHelp()) EXPECT_NE(std::string::npos, help.find(key.Keys)) << key.Keys;
  for (const KeyHelp& key : PickerKeyHelp()) EXPECT_NE(std::string::npos, help.find(key.Keys)) << key.Keys;
}

// The key values a dispatcher compares, of every key a help table's rows press: the character
// (a letter in lower case, as the tables hold it), or 100h and the scan code for an extended key,
// as the file list reads it. Ctrl-Break has none: DOS acts on it.
std::set<int16_t> HelpKeys(const std::vector<KeyHelp>& table) {
  std::set<int16_t> keys;
  for (const KeyHelp& row : table) {
    std::vector<ScriptKey> pressed;
    std::string error;
    EXPECT_EQ(KeyScriptResult::Ok, ParseKeyScript(row.Press, pressed, error)) << row.Keys << ": " << error;
    for (const ScriptKey& key : pressed)
      if (!key.IsBreak) keys.insert(key.Character != 0 ? LowerCase(key.Character) : Extended(key.Scan));
  }
  return keys;
}

// The keys the dispatchers' lists name: the viewer's between decodes, the file list's, and the
// setting toggles both take after their own.
const std::set<int16_t> ViewerDispatched = {VIEWER_KEYS(KEY_OF) SETTING_KEYS(KEY_OF)};
const std::set<int16_t> PickerDispatched = {PICKER_REDRAW_KEYS(KEY_OF) PICKER_KEYS(KEY_OF) SETTING_KEYS(KEY_OF)};

// The keys one to a line, so that a failure shows the key one list has and the other has not.
std::string Listed(const std::set<int16_t>& keys) {
  std::string text;
  for (int16_t key : keys) {
    char line[32];
    if (key > 0x20 && key < 0x7F) std::snprintf(line, sizeof line, "'%c'\n", char(key));
    else std::snprintf(line, sizeof line, "%03Xh\n", unsigned(key));
    text += line;
  }
  return text;
}

// A key the dispatch takes and the help leaves out, or help for a key no dispatcher takes, fails
// here. While viewing, Esc is the key reader's (it empties the play list and restarts the command
// loop), so it is in no table.
TEST(KeyHelp, TheHelpNamesTheKeysTheProgramDispatches) {
  std::set<int16_t> viewer = ViewerDispatched;
  viewer.insert(KeyEsc);
  EXPECT_EQ(Listed(viewer), Listed(HelpKeys(ViewerKeyHelp())));
  EXPECT_EQ(Listed(PickerDispatched), Listed(HelpKeys(PickerKeyHelp())));
}

// Every key a legend row presses is named as the key scripts name keys, one token each, so the
// page's buttons press a key and its filter knows it.
TEST(KeyHelp, TheLegendsKeysAreKeyScriptNames) {
  for (const auto* table : {&ViewerKeyHelp(), &PickerKeyHelp()}) {
    for (const KeyHelp& row : *table) {
      std::vector<ScriptKey> keys;
      std::string error;
      ASSERT_EQ(KeyScriptResult::Ok, ParseKeyScript(row.Press, keys, error)) << row.Keys << ": " << error;
      EXPECT_FALSE(keys.empty()) << row.Keys;
    }
  }
}

// Which keys reach the program: those of its tables, and while it waits for any key also the
// other characters and cursor keys; never the browser's own (function keys, Tab, Ctrl and a letter
// the tables do not name).
TEST(KeyHelp, TheProgramTakesOnlyTheKeysOfItsTables) {
  struct Case {
    const char* Key;
    bool Taken, TakenAtAnyKey;
  };
  // clang-format off
  const Case cases[] = {
      {"Space", true, true},      {"Enter", true, true},       {"Esc", true, true},
      {"Backspace", true, true},  {"Down", true, true},        {"Ctrl-PgDn", true, true},
      {"Ctrl-D", true, true},     {"Break", true, true},       {"z", true, true},
      {"X", true, true},          {"p", true, true},           {"1", true, true},
      {"y", false, true},         {"n", false, true},          {"!", false, true},
      {"Ins", false, true},       {"Del", false, true},        {"q", false, true},
      {"F5", false, false},       {"F11", false, false},       {"F12", false, false},
      {"Tab", false, false},      {"Ctrl-R", false, false},    {"Ctrl-L", false, false},
      {"Ctrl-F", false, false},   {"Ctrl-P", false, false},    {"Ctrl-S", false, false},
      {"Ctrl-O", false, false},   {"Ctrl-W", false, false},
  };
  // clang-format on
  for (const Case& c : cases) {
    std::vector<ScriptKey> keys;
    std::string error;
    ASSERT_EQ(KeyScriptResult::Ok, ParseKeyScript(c.Key, keys, error)) << c.Key << ": " << error;
    ASSERT_EQ(1u, keys.size()) << c.Key;
    EXPECT_EQ(c.Taken, KeyTablesTake(keys[0], false)) << c.Key;
    EXPECT_EQ(c.TakenAtAnyKey, KeyTablesTake(keys[0], true)) << c.Key << " at a question";
  }
}

}   // namespace
