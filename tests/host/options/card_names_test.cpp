// The PC's card name table names every card once, and the README and the manual page list its
// names for --card in its order: a card added to the table and not to a manual (or left in one
// after it went) fails here.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "pc/pc.h"

namespace {

using Names = std::vector<std::string>;

Names TableNames() {
  Names names;
  for (const CardNameEntry& card : CardNames) names.push_back(card.Name);
  return names;
}

// The words between backticks in text, in order.
Names Backticked(const std::string& text) {
  Names words;
  for (size_t open = text.find('`'); open != std::string::npos; open = text.find('`', open + 1)) {
    size_t close = text.find('`', open + 1);
    if (close == std::string::npos) break;
    words.push_back(text.substr(open + 1, close - open - 1));
    open = close;
  }
  return words;
}

// The cells of the README's "| `--card=NAME` | ... | ... |" row.
std::vector<std::string> ReadmeCardRow() {
  std::ifstream file(VIEWER_README);
  std::string line;
  while (std::getline(file, line)) {
    if (line.rfind("| `--card=NAME` |", 0) != 0) continue;
    std::vector<std::string> cells;
    for (size_t bar = line.find('|'), next; (next = line.find('|', bar + 1)) != std::string::npos; bar = next)
      cells.push_back(line.substr(bar + 1, next - bar - 1));
    return cells;
  }
  return {};
}

// A roff macro line's arguments: words, or "quoted strings" as one; \- read as -.
Names MacroArguments(const std::string& line) {
  Names args;
  size_t at = line.find(' ');
  while (at != std::string::npos && at < line.size()) {
    at = line.find_first_not_of(' ', at);
    if (at == std::string::npos) break;
    const bool quoted = line[at] == '"';
    size_t end = quoted ? line.find('"', at + 1) : line.find(' ', at);
    if (end == std::string::npos) end = line.size();
    std::string arg = line.substr(at + (quoted ? 1 : 0), end - at - (quoted ? 1 : 0));
    for (size_t dash; (dash = arg.find("\\-")) != std::string::npos;) arg.erase(dash, 1);
    args.push_back(arg);
    at = end + (quoted ? 1 : 0);
  }
  return args;
}

// The bold words of the manual page's --card entry: every argument of .B, every other one of .BR.
Names ManualCardWords() {
  std::ifstream file(VIEWER_MANPAGE);
  std::string line;
  while (std::getline(file, line) && line != ".BI \\-\\-card= NAME") {
  }
  Names bold;
  while (std::getline(file, line) && line.rfind(".TP", 0) != 0) {
    const bool alternating = line.rfind(".BR ", 0) == 0;
    if (!alternating && line.rfind(".B ", 0) != 0) continue;
    Names args = MacroArguments(line);
    for (size_t i = 0; i < args.size(); i += alternating ? 2 : 1) bold.push_back(args[i]);
  }
  return bold;
}

// One entry for each kind up to the last, Vga, and no name twice: so the host accepts every
// card, and CardName and CardFromName answer each other.
TEST(CardNames, TheTableNamesEveryKindOnce) {
  std::vector<int> seen(size_t(CardKind::Vga) + 1);
  for (const CardNameEntry& card : CardNames) {
    SCOPED_TRACE(card.Name);
    ASSERT_LE(card.Kind, CardKind::Vga);
    ++seen[size_t(card.Kind)];
    CardKind back = CardKind::Vga;
    EXPECT_TRUE(CardFromName(card.Name, back));
    EXPECT_EQ(card.Kind, back);
    EXPECT_STREQ(card.Name, CardName(card.Kind));
  }
  EXPECT_EQ(std::vector<int>(seen.size(), 1), seen);
}

TEST(CardNames, TheReadmeListsTheCardsOfTheTable) {
  std::vector<std::string> row = ReadmeCardRow();
  ASSERT_EQ(3u, row.size()) << "the --card row of the README's host option table";
  EXPECT_EQ(TableNames(), Backticked(row[1]));
  EXPECT_EQ(Names{CardName(PcConfig{}.Card)}, Backticked(row[2])) << "the default";
}

TEST(CardNames, TheManualPageListsTheCardsOfTheTable) { EXPECT_EQ(TableNames(), ManualCardWords()); }

}   // namespace
