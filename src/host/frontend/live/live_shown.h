// What the screen shows, in the host's own words, for the window's title and the page's live
// status: the host's own name of the file the program shows (the DOS program knows only its 8.3
// name, ANIMAT~1) and the prompt line over the screen.
#pragma once
#include <cstdint>
#include <string>

struct LiveShownRecord {
  // The picture's file on a graphics screen, the file of the name under the picker's cursor on a
  // text one; "" when the screen shows none (another text screen). Valid UTF-8.
  std::string Name;
  std::string Prompt;   // the prompt line without the spaces around it; "" when none is shown
  // what Name was found for: a file's name is looked up once per picture or cursor place, so a
  // picture keeps its name after its file was deleted
  uint32_t NamedPicture = 0;
  std::string NamedPath, NamedBase;
};
extern LiveShownRecord LiveShown;

void LiveShownReset();
// Reads what the program shows now; true when Name or Prompt changed since the last look.
bool LiveLookAtShown();
// The text with each byte that is not part of valid UTF-8 as U+FFFD.
std::string LiveValidUtf8(const std::string& text);
// The last part of a path (after "/" or "\"), made valid UTF-8.
std::string LiveFileName(const std::string& path);
