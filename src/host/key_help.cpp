// The key tables of the help text and the README.
#include "host/key_help.h"

// Holds the program's keys as two tables, one for viewing and one for the file list, and lays them
// out as wrapped text. Both tables are built on the first call and returned by reference, so
// callers share one copy. The full help and the legend of one screen go through the same layout
// routine, which writes straight into the caller's string; the legend then cuts that string back
// into lines.
const std::vector<KeyHelp>& ViewerKeyHelp() {
  static const std::vector<KeyHelp> keys = {
      {"Space, Enter", "next picture"},
      {"Backspace", "previous picture"},
      {"+ z / - x",
       "show the picture in the next larger / smaller mode (capital Z and X wait until the next picture has loaded)"},
      {"A", "choose the mode by picture size, on or off"},
      {"1", "choose one mode larger than the size asks, on or off"},
      {"D", "darkest colour as background, on or off"},
      {"S", "stretch pictures 5:6 vertically, on or off"},
      {"K", "slide show on or off"},
      {"R", "reverse the order"},
      {"I", "information line about the picture"},
      {"U", "drop the picture from the list"},
      {"Ctrl-D", "delete the picture's file (asks first; y deletes)"},
      {"Esc", "back to the file list"},
      {"Ctrl-Break", "quit"},
  };
  return keys;
}

const std::vector<KeyHelp>& PickerKeyHelp() {
  static const std::vector<KeyHelp> keys = {
      {"arrows, Home, End, PgUp, PgDn",
       "move the highlight (Home and End: first and last column; PgUp and PgDn: top and bottom of the column)"},
      {"Ctrl-Home, Ctrl-PgUp / Ctrl-End, Ctrl-PgDn", "first / last name"},
      {"Space", "pick or unpick the name, then move down"},
      {"Enter", "show the picked pictures in the order picked (or the one under the highlight)"},
      {"P", "preview the picture under the highlight; any key comes back"},
      {"I", "information line about the file"},
      {"F and a letter", "jump to the first name starting with that letter"},
      {"Ctrl-D", "delete the file (asks first); it stays listed with a ?"},
      {"+ z / - x", "step the display mode up / down"},
      {"A, 1, D, K", "as while viewing"},
      {"Esc", "quit"},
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
    // The extra 1 keeps at least one blank between keys and action. "Space, Enter" gives 2 + 12 +
    // 1 = 15 and shares its line, while "F and a letter" gives 2 + 14 + 1 = 17 and stands alone.
    if (line.size() + 1 > Column) {
      text += line + "\n";
      line = indent;
    }
    line.resize(Column, ' ');
    std::string action = key.Action;
    // At width 96 an action has 80 characters per line. The long text on larger and smaller modes
    // breaks at the space at index 78, after "until"; that space is dropped and "the next picture
    // has loaded)" continues under the column.
    while (line.size() + action.size() > width) {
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
  // Every line ends in a newline, the last one too, so stopping when none is found loses no text.
  for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}
