#include "host/frontend/live/live_shown.h"

#include <cstring>

#include "pc/pc.h"
#include "pc/screen.h"
#include "shell/startup.h"

LiveShownRecord LiveShown;

void LiveShownReset() { LiveShown = LiveShownRecord{}; }

// The length of the UTF-8 sequence at text (shortest form, no surrogates, at most U+10FFFF), 0
// when the bytes there are none.
static size_t Utf8Length(const unsigned char* text, size_t left) {
  const unsigned char first = text[0];
  if (first < 0x80) return 1;
  const size_t length = first >= 0xC2 && first <= 0xDF   ? 2
                        : first >= 0xE0 && first <= 0xEF ? 3
                        : first >= 0xF0 && first <= 0xF4 ? 4
                                                         : 0;
  if (length == 0 || length > left) return 0;
  for (size_t i = 1; i < length; ++i)
    if ((text[i] & 0xC0) != 0x80) return 0;
  if (first == 0xE0 && text[1] < 0xA0) return 0;    // overlong
  if (first == 0xED && text[1] >= 0xA0) return 0;   // a surrogate
  if (first == 0xF0 && text[1] < 0x90) return 0;    // overlong
  if (first == 0xF4 && text[1] >= 0x90) return 0;   // past U+10FFFF
  return length;
}

std::string LiveValidUtf8(const std::string& text) {
  std::string valid;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  for (size_t at = 0; at < text.size();) {
    const size_t length = Utf8Length(bytes + at, text.size() - at);
    if (length == 0) {
      valid += "\xEF\xBF\xBD";
      ++at;
      continue;
    }
    valid.append(text, at, length);
    at += length;
  }
  return valid;
}

std::string LiveFileName(const std::string& path) {
  const size_t cut = path.find_last_of("/\\");
  return LiveValidUtf8(cut == std::string::npos ? path : path.substr(cut + 1));
}

// The host's name of the file path names from base, or the DOS name when no host file is there
// any more.
static std::string HostName(const char* path, const char* base) {
  std::string host;
  return LiveFileName(PcHostPathFrom(base, path, host) ? host : path);
}

// Looks the name up when the picture or the cursor's file is another than last time.
static void Name(uint32_t picture, const char* path, const char* base) {
  LiveShownRecord& shown = LiveShown;
  if (picture == shown.NamedPicture && shown.NamedPath == path && shown.NamedBase == base) return;
  shown.NamedPicture = picture;
  shown.NamedPath = path;
  shown.NamedBase = base;
  shown.Name = path[0] ? HostName(path, base) : "";
}

// The prompt's text without the spaces the program puts around it.
static std::string Trimmed(const char* text) {
  size_t start = 0, end = std::strlen(text);
  while (start < end && text[start] == ' ') ++start;
  while (end > start && text[end - 1] == ' ') --end;
  return LiveValidUtf8(std::string(text + start, end - start));
}

bool LiveLookAtShown() {
  ProgramView view;
  ReadProgramView(view);
  const std::string name = LiveShown.Name, prompt = LiveShown.Prompt;
  if (CurrentScreenMode().Text) Name(0, view.HighlightedPath, view.HighlightedBase);
  else Name(view.PictureNumber, view.PicturePath, view.PictureBase);
  LiveShown.Prompt = Trimmed(view.Prompt);
  return LiveShown.Name != name || LiveShown.Prompt != prompt;
}
