// The key commands that act on the play list and the picture on the screen: delete, drop, back,
// reverse, the mode steps and the stretch toggle.
#include "control/commands.h"

#include <cstdio>
#include <cstring>

#include "base/letter_case.h"
#include "base/results.h"
#include "base/settings.h"
#include "control/command_loop.h"
#include "control/kept_value.h"
#include "control/keys.h"
#include "control/navigation.h"
#include "display/image_info.h"
#include "display/mode_set.h"
#include "display/mode_table.h"
#include "display/palette.h"
#include "files/entries.h"
#include "files/file_list.h"
#include "pc/dos.h"
#include "store/capture_screen.h"
#include "store/line_store.h"
#include "store/redisplay.h"
#include "store/row_sink.h"
#include "store/show_gif.h"
#include "text/prompt.h"

DroppedStateRecord DroppedState;

void ResetDroppedState() { DroppedState = DroppedStateRecord{}; }

constexpr size_t PromptSize = 128;   // prompt texts hold at most 127 characters

// Copies `text` into `destination` of `size` bytes, cut to size - 1 characters.
static void CopyCut(char* destination, size_t size, const char* text) {
  size_t n = std::strlen(text);
  if (n >= size) n = size - 1;
  std::memcpy(destination, text, n);
  destination[n] = 0;
}

// Marks with "?" the collection entry the deleted file was opened by (its directory and name):
// another name of the same file (a hard link) is another entry and keeps its name.
static void MarkDeleted(const PictureFile& file) {
  for (int16_t i = 0; FileList.Collection && i < FileList.CollectionCount; ++i) {
    if (!EntryOpenedAs(FileList.Collection[i], file)) continue;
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

// Asks whether to delete the file of the picture on the screen, by the path it was opened by, and
// on y deletes it if that path still leads to it; a file that was deleted is marked in the
// collection.
static void AskAndDeleteShown() {
  const PictureFile& file = LineStore.ScreenFile;
  if (!file.Known || !ConfirmDelete(file.Path)) return;
  DosChangeDir(file.Base);
  if (DosDeleteFile(file.Path, file.Id) == DosOk) MarkDeleted(file);
}

// True while the screen shows the picture that Drop took out of the play list: the decode it
// came from is still the screen's (a capture and redisplay of it keep the number).
static bool ShownPictureDropped() {
  return DroppedState.Picture != 0 && DroppedState.Picture == LineStore.ScreenPicture;
}

// Delete acts on the picture on the screen, whichever entry of the play list it came from. The
// play list is not touched; a list of one stops a decode in progress, except when the picture
// on the screen is one Drop took out of the list (a decode in progress is then another file's).
KeyResult Delete() {
  if (FileList.PlayCount == 0) return KeyResult::Stop;
  AskAndDeleteShown();
  return FileList.PlayCount <= 1 && !ShownPictureDropped() ? KeyResult::Stop : KeyResult::GoOn;
}

bool DeleteWithPrompt(const char* path, const DosFileId& id) {
  if (!ConfirmDelete(path)) return false;
  return DosDeleteFile(path, id) == DosOk;
}

// Drop: removes the picture on the screen from the list. Current ends on the pre-loaded entry in
// either direction: in reverse order that entry lies before the dropped one, so its index holds.
// A picture already dropped is not in the list any more: a second U while it is on the screen
// does nothing (the entry before Current is another picture).
void Drop() {
  if (FileList.PlayCount <= 1 || ShownPictureDropped()) return;
  int16_t shown = StepIndex(-1);
  int16_t preloaded = StepIndex(1);
  DroppedState.Picture = LineStore.ScreenPicture;
  Unused(RemoveEntry(FileList.PlayNames, shown, &FileList.PlayCount));   // shown is in the list
  if (preloaded > shown) --preloaded;
  if (preloaded >= FileList.PlayCount) preloaded = 0;
  FileList.Current = preloaded;
}

// The store is shown only when it holds a whole picture; otherwise the screen stays as it is.
static void ShowStore() {
  if (DecodeOutcome.StoreComplete) Redisplay();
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
  uint32_t w = LineStore.ScreenInfo.ScreenWidth, h = LineStore.ScreenInfo.ScreenHeight;
  if (w > VideoState.ModeWidth) return false;
  if (h == 0) return true;
  uint32_t last = LineStore.ScreenStretched ? (h - 1) + (h - 1) / 5 : h - 1;
  return last + uint32_t(VideoState.OffsetY) < VideoState.ModeHeight;
}

// Decodes the file of the picture on the screen into the store again, whole, by the path it was
// opened by: the play list's neighbour of the store's entry need not be that picture (files were
// skipped, R loaded the other neighbour). The screen's mode and centring stay, as for any load.
static void DecodeScreenFile() {
  const PictureFile file = LineStore.ScreenFile;
  PreloadState.ScreenVideo = VideoState;
  KeptValue<VideoStateRecord> screen(VideoState);
  CurrentInfo = LineStore.ScreenInfo;
  DosChangeDir(file.Base);
  DecodeOutcome.StoreComplete = file.Known && ShowGif(file.Path, StoreRow) == GifResult::Ok;
}

// Puts the picture on the screen into the store: captured when it is all on the screen,
// otherwise decoded again from its file, keeping the rows that `mode` has room for.
static void StoreScreenPicture(uint16_t mode) {
  if (ScreenPictureFits()) {
    CaptureScreen();
    DecodeOutcome.StoreComplete = 1;
    return;
  }
  VideoState.ModeNumber = mode;
  DecodeScreenFile();
}

// The picture on the screen in the mode the key asks for: the mode choice by size is off until
// the scope ends, and comes back however it ends.
namespace {
struct ModeChoiceOff {
  KeptValue<uint16_t> Auto{Settings.AutoMode};
  KeptValue<uint16_t> OneLarger{Settings.ModeOneLarger};
  ModeChoiceOff() {
    Settings.AutoMode = 0;
    Settings.ModeOneLarger = 0;
  }
};
}   // namespace

static void ShowInMode(uint16_t mode) {
  ModeChoiceOff fixed;
  StoreScreenPicture(mode);
  VideoState.ModeNumber = mode;
  ShowStore();
}

void ModeStep(int16_t direction) {
  int16_t next = StepMode(VideoState.ModeNumber, direction);
  if (next <= 0) return;
  ShowInMode(uint16_t(next));
  LoadWithSkip();
}

// The picture on the screen put into the store unstretched and shown as it is.
static void ShowUnstretched() {
  ModeChoiceOff fixed;
  StoreScreenPicture(VideoState.ModeNumber);
  Settings.Stretch = 0;
  ShowStore();
}

// S: switched on, the stretch acts from the next redisplay. Switched off, the picture on the
// screen is put into the store unstretched and shown as it is, in the mode it is in; then the
// next picture is pre-loaded again. A pre-load this key stopped is made again as well.
void StretchKey() {
  if (Settings.Stretch) {
    ShowUnstretched();
    LoadWithSkip();
    return;
  }
  Settings.Stretch = 1;
  if (!DecodeOutcome.StoreComplete) LoadWithSkip();
}

static void Invert(uint16_t& flag) { flag = flag ? 0 : 1; }

static void ToggleOneLarger() {
  Invert(Settings.ModeOneLarger);
  if (!Settings.ModeOneLarger) Settings.AutoMode = 0;
}

static void ToggleAutoMode() {
  Invert(Settings.AutoMode);
  if (!Settings.AutoMode) Settings.ModeOneLarger = 0;
}

static void ToggleDarkest() { Invert(Settings.DarkestBackground); }

static void ToggleSlideShow() {
  Invert(Settings.SlideShow);
  LoopState.ShowRunning = 1;
  LoopState.ResumeArmed = 0;
}

bool ToggleSetting(int16_t key) {
  switch (LowerCase(key)) {
    SETTING_KEYS(KEY_CASE)
    default: return false;
  }
}
