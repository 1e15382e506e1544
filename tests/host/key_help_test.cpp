// The help text's key tables and the README's are one list: every row of the README's two key
// tables, read without its backticks, is the row of the same place in the help's tables.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/host_options.h"
#include "host/key_help.h"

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

}   // namespace
