// The key tables of the help text, the README and the page's legend.
#include "host/options/key_help.h"

#include <sstream>

// Keeps the key tables for the viewer, the file list and the delete question, and serves them in
// three forms: wrapped help text, legend lines and JSON. The third string of each row lists,
// separated by blanks, the key names that the row stands for. The same strings go into the JSON
// and decide whether a given key is one the tables list. A key added to a row's wording must
// therefore be added to its third string as well, in both letter cases where both work.
const std::vector<KeyHelp>& ViewerKeyHelp() {
  static const std::vector<KeyHelp> keys = {
      {"Space, Enter", "next picture", "Space Enter"},
      {"Backspace", "previous picture", "Backspace"},
      {"+ z / - x",
       "show the picture in the next larger / smaller mode (capital Z and X wait until the next picture has loaded)",
       "+ z Z - x X"},
      {"A", "choose the mode by picture size, on or off", "a A"},
      {"1", "choose one mode larger than the size asks, on or off", "1"},
      {"D", "darkest colour as background, on or off", "d D"},
      {"S", "stretch pictures 5:6 vertically, on or off", "s S"},
      {"K", "slide show on or off", "k K"},
      {"R", "reverse the order", "r R"},
      {"I", "information line about the picture", "i I"},
      {"U", "drop the picture from the list", "u U"},
      {"Ctrl-D", "delete the picture's file (asks first; y deletes)", "Ctrl-D"},
      {"Esc", "back to the file list", "Esc"},
      {"Ctrl-Break", "quit", "Break"},
  };
  return keys;
}

const std::vector<KeyHelp>& PickerKeyHelp() {
  static const std::vector<KeyHelp> keys = {
      {"arrows, Home, End, PgUp, PgDn",
       "move the highlight (Home and End: first and last column; PgUp and PgDn: top and bottom of the column)",
       "Up Down Left Right Home End PgUp PgDn"},
      {"Ctrl-Home, Ctrl-PgUp / Ctrl-End, Ctrl-PgDn", "first / last name", "Ctrl-Home Ctrl-PgUp Ctrl-End Ctrl-PgDn"},
      {"Space", "pick or unpick the name, then move down", "Space"},
      {"Enter", "show the picked pictures in the order picked (or the one under the highlight)", "Enter"},
      {"P", "preview the picture under the highlight; any key comes back", "p P"},
      {"I", "information line about the file", "i I"},
      {"F and a letter", "jump to the first name starting with that letter", "f F"},
      {"Ctrl-D", "delete the file (asks first); it stays listed with a ?", "Ctrl-D"},
      {"+ z / - x", "step the display mode up / down", "+ z Z - x X"},
      {"A, 1, D, K", "as while viewing", "a A 1 d D k K"},
      {"Esc", "quit", "Esc"},
  };
  return keys;
}

// This table goes into the JSON alone; the help text and the legend do not print it. "n" stands in
// for "any other key", since a row has to name keys that can be pressed.
const std::vector<KeyHelp>& QuestionKeyHelp() {
  static const std::vector<KeyHelp> keys = {
      {"y", "yes, delete the file", "y"},
      {"any other key", "no, keep it", "n"},
  };
  return keys;
}

// "  KEYS  ACTION", the actions in one column and wrapped to the width of a terminal; keys longer
// than the column get a line of their own.
static void AppendTable(std::string& text, const std::vector<KeyHelp>& keys, size_t width = 96) {
  constexpr size_t Column = 16;
  const std::string indent(Column, ' ');
  for (const KeyHelp& key : keys) {
    std::string line = std::string("  ") + key.Keys;
    // Keys of up to 13 characters share a line with their action (2 + 13 + 1 = 16); longer ones
    // are printed first and the action starts below them.
    if (line.size() + 1 > Column) {
      text += line + "\n";
      line = indent;
    }
    line.resize(Column, ' ');
    std::string action = key.Action;
    while (line.size() + action.size() > width) {
      // rfind looks back from the last column allowed, so the break falls at a space and the piece
      // before it fits the width. The space itself is skipped by cut + 1 below.
      size_t cut = action.rfind(' ', width - line.size());
      text += line + action.substr(0, cut) + "\n";
      action = action.substr(cut + 1);
      line = indent;
    }
    text += line + action + "\n";
  }
}

std::string KeyHelpText() {
  std::string text = "Keys while viewing:\n";
  AppendTable(text, ViewerKeyHelp());
  text += "Keys in the file list:\n";
  AppendTable(text, PickerKeyHelp());
  return text;
}

std::vector<std::string> KeyLegendLines(bool picker, size_t width) {
  std::string text = picker ? "Keys in the file list:\n" : "Keys while viewing:\n";
  AppendTable(text, picker ? PickerKeyHelp() : ViewerKeyHelp(), width);
  std::vector<std::string> lines;
  // end is set inside the condition and start moves past each newline, so the pieces come out
  // without their line ends.
  for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

static void AppendJsonText(std::string& json, const char* text) {
  json += '"';
  for (const char* c = text; *c; ++c) {
    // The quote and the backslash are the characters of these tables that JSON needs escaped. The
    // texts are plain ASCII without control characters, and new rows have to stay so.
    if (*c == '"' || *c == '\\') json += '\\';
    json += *c;
  }
  json += '"';
}

static void AppendJsonTable(std::string& json, const char* name, const std::vector<KeyHelp>& keys) {
  AppendJsonText(json, name);
  json += ":[";
  for (const KeyHelp& key : keys) {
    // A closing brace at the end means that a row was just written. Before the first row the
    // string ends in "[", so no comma is put there.
    if (json.back() == '}') json += ',';
    json += "{\"keys\":";
    AppendJsonText(json, key.Keys);
    json += ",\"action\":";
    AppendJsonText(json, key.Action);
    json += ",\"press\":";
    AppendJsonText(json, key.Press);
    json += '}';
  }
  json += ']';
}

std::string KeyHelpJson() {
  std::string json = "{";
  AppendJsonTable(json, "picture", ViewerKeyHelp());
  json += ',';
  AppendJsonTable(json, "picker", PickerKeyHelp());
  json += ',';
  AppendJsonTable(json, "question", QuestionKeyHelp());
  return json + "}";
}

static bool NamedIn(const std::vector<KeyHelp>& keys, const std::string& name) {
  for (const KeyHelp& key : keys) {
    // Splitting at blanks makes this a comparison of whole names with case respected: "Ctrl-D" is
    // not found through the word "D", and "z" and "Z" are listed separately.
    std::istringstream words(key.Press);
    for (std::string word; words >> word;)
      if (word == name) return true;
  }
  return false;
}

// A character key, or an extended key of the cursor block (arrows, Home, End, PgUp, PgDn, Ins,
// Del): what answers a question without being a function key or a control code.
static bool PlainKey(const ScriptKey& key) {
  if (key.Character >= 0x20 && key.Character < 0x7F) return true;
  // Enter, Esc and Backspace lie below 0x20 but still count as plain keys; other control codes,
  // such as Tab at 0x09, do not.
  if (key.Character == 0x0D || key.Character == 0x1B || key.Character == 0x08) return true;
  // Extended keys carry character 0 and are told apart by scan code; Home (0x47) to Del (0x53)
  // spans the cursor block.
  return key.Character == 0 && key.Scan >= 0x47 && key.Scan <= 0x53;
}

// Break is accepted before any lookup. The two screen tables are tried next, and anyKey then
// widens the answer to plain keys: "h" is in neither table, so it is taken only with anyKey set.
// The question's table is not consulted, because "y" and "n" are printable and pass that way.
bool KeyTablesTake(const ScriptKey& key, bool anyKey) {
  if (key.IsBreak) return true;
  if (NamedIn(ViewerKeyHelp(), key.Name) || NamedIn(PickerKeyHelp(), key.Name)) return true;
  return anyKey && PlainKey(key);
}
