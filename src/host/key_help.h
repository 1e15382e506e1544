// The program's keys as the help text and the README list them: one table each for the viewer
// and the file list, so the two texts cannot drift (a test compares the README's tables).
#pragma once
#include <string>
#include <vector>

struct KeyHelp {
  const char* Keys;     // the keys, as a reader types them: "Space, Enter", "+ z / - x"
  const char* Action;   // what they do
};

const std::vector<KeyHelp>& ViewerKeyHelp();
const std::vector<KeyHelp>& PickerKeyHelp();
// Both tables as the help text prints them, each under its heading.
std::string KeyHelpText();
// The legend of one screen, as lines of at most width characters: the file list's keys (picker)
// or the viewer's, under their heading, the actions wrapped in a column of their own.
std::vector<std::string> KeyLegendLines(bool picker, size_t width);
