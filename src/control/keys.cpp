// The key reader with its one-key look-ahead slot, the command-loop key table and the two key
// checks that run while a picture decodes.
#include "control/keys.h"

#include "base/letter_case.h"
#include "base/results.h"
#include "base/run_end.h"
#include "base/settings.h"
#include "control/command_loop.h"
#include "control/commands.h"
#include "control/kept_value.h"
#include "control/key_codes.h"
#include "control/navigation.h"
#include "display/image_info.h"
#include "display/mode_table.h"
#include "files/entries.h"
#include "files/file_list.h"
#include "pc/dos.h"
#include "store/line_store.h"
#include "store/row_sink.h"
#include "text/prompt.h"

KeySlotRecord KeySlot;
PreviewStateRecord PreviewState;

void ResetKeySlot() { KeySlot = KeySlotRecord{}; }
void ResetPreviewState() { PreviewState = PreviewStateRecord{}; }

int16_t ReadKey() {
  if (KeySlot.Key != NoPendingKey) {
    int16_t key = KeySlot.Key;
    KeySlot.Key = NoPendingKey;
    return key;
  }
  int16_t key = DosReadKey();
  KeySlot.Key = key;
  if (key != KeyEsc) return key;
  KeySlot.Key = NoPendingKey;
  FileList.PlayCount = 0;
  if (!PreviewState.Active) ReturnToRestartPoint();
  KeySlot.Key = KeyEsc;
  return KeyEsc;
}

// A key command that shows a prompt over the picture while a pre-load runs: the mode and centring
// of the screen, not those of the picture decoding, place the prompt's pixels; the decoding
// picture's come back however the command is left.
template <typename Command>
static auto OnScreenGeometry(Command command) {
  if (!LineStore.StoreActive) return command();
  KeptValue<VideoStateRecord> decoding(VideoState);
  VideoState = PreloadState.ScreenVideo;
  return command();
}

KeyResult KeyCheckToScreen() {
  int16_t key = ReadKey();
  KeyResult result = KeyResult::GoOn;
  if (key == KeyCtrlD) {
    StepIndex(1);
    result = Delete();
    StepIndex(-1);
  } else if (key == KeyEsc) {
    return KeyResult::Stop;   // only while the picker previews: ReadKey has left ESC in the slot
  } else if (LowerCase(key) == 'i') {
    ShowScreenInfo();
  } else if (LowerCase(key) == 'u') {
    StepIndex(1);
    Drop();
    StepIndex(-1);
  } else {
    KeySlot.Key = key;
    return KeyResult::GoOn;
  }
  KeySlot.Key = NoPendingKey;
  return result;
}

// Keys whose command decodes again or replaces the store's picture stop the pre-load; the key
// stays in the slot for the command loop.
static bool StopsPreload(int16_t key) {
  // clang-format off
  switch (key) {
    case KeyBackspace: case KeyEsc: case 'R': case 'r': case 'S': case 's': return true;
    case '+': case 'z': return StepMode(VideoState.ModeNumber, 1) > 0;
    case '-': case 'x': return StepMode(VideoState.ModeNumber, -1) > 0;
    default: return false;
  }
  // clang-format on
}

void InstallKeyChecks() { RowKeyChecks = {KeyCheckToScreen, KeyCheckToStore}; }

KeyResult KeyCheckToStore() {
  int16_t key = ReadKey();
  KeyResult result = KeyResult::GoOn;
  if (key == KeyCtrlD) {
    result = OnScreenGeometry(Delete);
  } else if (LowerCase(key) == 'i') {
    OnScreenGeometry(ShowScreenInfo);
  } else if (LowerCase(key) == 'u') {
    Drop();
  } else {
    KeySlot.Key = key;
    return StopsPreload(key) ? KeyResult::Stop : KeyResult::GoOn;
  }
  KeySlot.Key = NoPendingKey;
  return result;
}

static void DeleteBetweenDecodes() { Unused(Delete()); }   // there is no decode to stop
static void ModeUp() { ModeStep(1); }
static void ModeDown() { ModeStep(-1); }

static void ShowInformation() {
  ShowScreenInfo();
  KeySlot.Key = NoPendingKey;
}

static bool RunViewerKey(int16_t key) {
  switch (LowerCase(key)) {
    VIEWER_KEYS(KEY_CASE)
    default: return false;
  }
}

void DispatchKey(int16_t key) {
  if (!RunViewerKey(key)) ToggleSetting(key);   // any other key does nothing
}
