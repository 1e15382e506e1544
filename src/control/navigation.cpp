// Navigation in the play list: stepping the index either way, loading the entry at it (or the
// next that loads), and the end-of-list exits.
#include "control/navigation.h"

#include "base/results.h"
#include "base/run_end.h"
#include "base/settings.h"
#include "control/kept_value.h"
#include "control/keys.h"
#include "display/image_info.h"
#include "files/entries.h"
#include "files/file_list.h"
#include "pc/dos.h"
#include "store/line_store.h"
#include "store/row_sink.h"
#include "store/show_gif.h"

DecodeOutcomeRecord DecodeOutcome;
PreloadStateRecord PreloadState;

void ResetDecodeOutcome() { DecodeOutcome = DecodeOutcomeRecord{}; }
void ResetPreloadState() { PreloadState = PreloadStateRecord{}; }

int16_t StepIndex(int16_t direction) {
  if (FileList.Reverse) direction = int16_t(-direction);
  int16_t& current = FileList.Current;
  if (direction > 0) current = FileList.PlayCount > 0 ? int16_t((current + 1) % FileList.PlayCount) : int16_t(0);
  else if (direction < 0) current = current == 0 ? int16_t(FileList.PlayCount - 1) : int16_t(current - 1);
  return current;
}

GifResult ShowEntry(const char* entry) {
  EntryOpening opening(entry);
  return ShowGif(entry, StoreRow);
}

// True when a decode's result is a key check's stop for a key it left to the command loop. The
// image data without a code-size byte stop a decode too, but before any row, so before any key
// check: the slot is still empty then. (A Delete that stops the decode empties the slot, and
// leaves at most one entry, whose failure ends the search by the count.)
static bool StoppedForKey(GifResult result) { return result == GifResult::Stop && KeySlot.Key != NoPendingKey; }

// Tries the entry at Current and those after it until one loads. A decode stopped for a key ends
// the search where it is: the key acts on the list as it stood. A file that fails leaves
// CurrentInfo as it was, so the next file's SavedInfo still describes the picture before it.
// True when one loaded.
static bool LoadFirstThatOpens() {
  for (int16_t tries = 0; tries < FileList.PlayCount;) {
    ImageInfo before = CurrentInfo;
    const GifResult result = ShowEntry(FileList.PlayNames[FileList.Current]);
    if (result == GifResult::Ok) return true;
    CurrentInfo = before;
    if (StoppedForKey(result) || ++tries >= FileList.PlayCount) break;
    StepIndex(1);
  }
  return false;
}

// Into the store, the screen still shows the picture before: its mode and centring stay the
// program's however the decode ends (a restart or the end of the program included), and the
// store is marked as holding a picture or not. The reader keeps the old CurrentInfo in SavedInfo,
// so the load starts from the screen's: SavedInfo then describes the picture on the screen during
// and after the load, whatever the store held before (R loads another picture than the one shown).
bool LoadWithSkip() {
  if (!LineStore.StoreActive) return LoadFirstThatOpens();
  if (LineStore.ScreenPicture != 0) CurrentInfo = LineStore.ScreenInfo;
  PreloadState.ScreenVideo = VideoState;
  KeptValue<VideoStateRecord> screen(VideoState);
  const bool loaded = LoadFirstThatOpens();
  DecodeOutcome.StoreComplete = loaded;
  return loaded;
}

void EndOfListCheck() {
  if (FileList.Current != 0) return;
  if (!Settings.QuitAtEndKeep && !Settings.QuitAtEndRestore) return;
  if (!Settings.SlideShow) DosReadKey();
  if (Settings.QuitAtEndKeep) ExitReleasing(0);
  SetTextMode3();
  ExitRestoring(0);
}
