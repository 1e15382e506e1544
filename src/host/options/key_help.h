// The program's keys as the help text and the README list them: one table each for the viewer
// and the file list, so the two texts cannot drift (a test compares the README's tables, and the
// keys the rows press with the keys the program's dispatchers list). The page shows the same
// tables as its key legend, presses their keys from its buttons and passes the program only the
// keys they name.
#pragma once
#include <string>
#include <vector>

#include "host/script/key_script.h"

struct KeyHelp {
  const char* Keys;     // the keys, as a reader types them: "Space, Enter", "+ z / - x"
  const char* Action;   // what they do
  const char* Press;    // every key of the row by its key-script name: "Space Enter", "+ z Z - x X"
};

const std::vector<KeyHelp>& ViewerKeyHelp();
const std::vector<KeyHelp>& PickerKeyHelp();
// The delete question's answers, for the page's legend while the question is on the screen.
const std::vector<KeyHelp>& QuestionKeyHelp();
// Both tables as the help text prints them, each under its heading.
std::string KeyHelpText();
// The legend of one screen, as lines of at most width characters: the file list's keys (picker)
// or the viewer's, under their heading, the actions wrapped in a column of their own.
std::vector<std::string> KeyLegendLines(bool picker, size_t width);
// The three tables as JSON for the page: {"picture": [{"keys", "action", "press"}...], "picker",
// "question"}.
std::string KeyHelpJson();

// Whether the program reads the key: one the tables name (or Ctrl-Break), or, when anyKey (the
// program waits for any key: a question, the information line, a preview, the letter after F),
// also any character or cursor key. Function keys, Tab and the Ctrl and Alt keys the tables do
// not name stay with whoever else wants them (the browser).
bool KeyTablesTake(const ScriptKey& key, bool anyKey);
