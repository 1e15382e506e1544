// The key commands that act on the play list and the picture on the screen: delete, drop, back,
// reverse, the mode steps and the stretch toggle.
#include <cstdio>
#include <cstring>

#include "control/keys.h"
#include "display/mode_set.h"
#include "display/mode_table.h"
#include "display/palette.h"
#include "files/entries.h"
#include "files/file_list.h"
#include "gif/image_info.h"
#include "pc/dos.h"
#include "shell/settings.h"
#include "store/row_sink.h"
#include "text/prompt.h"

constexpr size_t PromptSize = 128;   // prompt texts hold at most 127 characters
constexpr size_t PathSize = 512;     // room for a directory of 255 characters and a file name

// Copies `text` into `destination` of `size` bytes, cut to size - 1 characters.
static void CopyCut(char* destination, size_t size, const char* text) {
  size_t n = std::strlen(text);
  if (n >= size) n = size - 1;
  std::memcpy(destination, text, n);
  destination[n] = 0;
}

// The file of an entry as a path: "DIR\NAME.GIF" for a collected entry; for a command-line entry
// the name the reader opens, as typed or with ".gif" added. False when the path does not fit.
static bool EntryPath(const char* entry, char* path) {
  const char* directory = EntryDirectory(entry);
  int n;
  if (directory) {
    n = std::snprintf(path, PathSize, "%s\\%s.GIF", directory, entry);
  } else {
    uint16_t handle;
    if (DosOpen(entry, handle) == DosOk) {
      DosClose(handle);
      n = std::snprintf(path, PathSize, "%s", entry);
    } else {
      n = std::snprintf(path, PathSize, "%s.gif", entry);
    }
  }
  return n >= 0 && size_t(n) < PathSize;
}

static bool SameText(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    char x = *a >= 'a' && *a <= 'z' ? char(*a - 32) : *a;
    char y = *b >= 'a' && *b <= 'z' ? char(*b - 32) : *b;
    if (x != y) return false;
  }
  return *a == *b;
}

// Marks the first collection entry whose file is `path` as deleted.
static void MarkDeleted(const char* path) {
  char candidate[PathSize];
  for (int16_t i = 0; FileList.Collection && i < FileList.CollectionCount; ++i) {
    if (!EntryPath(FileList.Collection[i], candidate) || !SameText(candidate, path)) continue;
    FileList.Collection[i][0] = '?';
    return;
  }
}

// Asks " Delete PATH? " (the path cut in the text only) and answers whether the key was y or Y.
static bool ConfirmDelete(const char* path) {
  char text[PromptSize];
  char shown[PromptSize - 10];   // room for " Delete " and "? "
  CopyCut(shown, sizeof shown, path);
  std::snprintf(text, PromptSize, " Delete %s? ", shown);
  uint16_t key = Prompt(text, 0, 0, uint8_t(PaletteState.Darkest), uint8_t(PaletteState.Brightest));
  return key == 'y' || key == 'Y';
}

int16_t Delete() {
  if (FileList.PlayCount == 0) return -1;
  if (FileList.PlayCount > 1) StepIndex(-1);
  const char* entry = FileList.PlayNames[FileList.Current];
  char path[PathSize];
  bool named = EntryPath(entry, path);
  if (ConfirmDelete(path) && named) {
    if (EntryDirectory(entry)) DosChangeDir(FileList.StartDir);   // relative directories count from there
    DosDelete(path);
    MarkDeleted(path);
  }
  if (FileList.PlayCount <= 1) return -1;
  StepIndex(1);
  return 0;
}

int16_t DeleteWithPrompt(const char* path) {
  if (!ConfirmDelete(path)) return 0;
  DosDelete(path);
  return 1;
}

// Drop: removes the picture on the screen from the list. Current ends on the pre-loaded entry in
// either direction: in reverse order that entry lies before the dropped one, so its index holds.
int16_t Drop() {
  if (FileList.PlayCount <= 1) return 0;
  int16_t shown = StepIndex(-1);
  int16_t preloaded = StepIndex(1);
  RemoveEntry(FileList.PlayNames, shown, &FileList.PlayCount);
  if (preloaded > shown) --preloaded;
  if (preloaded >= FileList.PlayCount) preloaded = 0;
  FileList.Current = preloaded;
  return 0;
}

// The store is shown only when it holds a whole picture; otherwise the screen stays as it is.
static void ShowStore() {
  if (KeyState.StoreComplete) Redisplay();
}

void Back() {
  StepIndex(-1);
  StepIndex(-1);
  LoadWithSkip();
  ShowStore();
  StepIndex(1);
  LoadWithSkip();
}

void ReverseOrder() {
  StepIndex(-1);
  StepIndex(-1);
  LoadWithSkip();
  FileList.Reverse = FileList.Reverse ? 0 : 1;
}

// Whether the picture on the screen lies wholly inside the mode set, so that a capture reads all
// of it. Drawn stretched, its last row is on line (h - 1) + (h - 1) / 5 below the centring
// offset.
static bool ScreenPictureFits() {
  uint32_t w = SavedInfo.ScreenWidth, h = SavedInfo.ScreenHeight;
  if (w > VideoState.ModeWidth) return false;
  if (h == 0) return true;
  uint32_t last = LineStore.ScreenStretched ? (h - 1) + (h - 1) / 5 : h - 1;
  return last + uint32_t(VideoState.OffsetY) < VideoState.ModeHeight;
}

// Puts the picture on the screen into the store: captured when it is all on the screen,
// otherwise decoded again from its file, keeping the rows that `mode` has room for.
static void StoreScreenPicture(uint16_t mode) {
  if (ScreenPictureFits()) {
    CaptureScreen();
    KeyState.StoreComplete = 1;
    return;
  }
  VideoState.ModeNumber = mode;
  StepIndex(-1);
  LoadWithSkip();
  StepIndex(1);
}

void ModeStep(int16_t direction) {
  uint16_t keptAuto = Settings.AutoMode, keptLarger = Settings.ModeOneLarger;
  int16_t next = StepMode(VideoState.ModeNumber, direction);
  if (next <= 0) return;
  Settings.AutoMode = 0;
  Settings.ModeOneLarger = 0;
  StoreScreenPicture(uint16_t(next));
  VideoState.ModeNumber = uint16_t(next);
  ShowStore();
  Settings.AutoMode = keptAuto;
  Settings.ModeOneLarger = keptLarger;
  LoadWithSkip();
}

// S: switched on, the stretch acts from the next redisplay. Switched off, the picture on the
// screen is put into the store unstretched and shown as it is, in the mode it is in; then the
// next picture is pre-loaded again. A pre-load this key stopped is made again as well.
void StretchKey() {
  if (Settings.Stretch) {
    uint16_t keptAuto = Settings.AutoMode, keptLarger = Settings.ModeOneLarger;
    Settings.AutoMode = 0;
    Settings.ModeOneLarger = 0;
    StoreScreenPicture(VideoState.ModeNumber);
    Settings.Stretch = 0;
    ShowStore();
    Settings.AutoMode = keptAuto;
    Settings.ModeOneLarger = keptLarger;
    LoadWithSkip();
    return;
  }
  Settings.Stretch = 1;
  if (!KeyState.StoreComplete) LoadWithSkip();
}
