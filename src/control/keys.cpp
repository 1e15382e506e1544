// The key reader with its one-key look-ahead slot, navigation in the play list, the command-loop
// key table and the two key checks that run while a picture decodes.
#include "control/keys.h"

#include "control/command_loop.h"
#include "display/mode_table.h"
#include "files/entries.h"
#include "files/file_list.h"
#include "gif/image_info.h"
#include "pc/dos.h"
#include "shell/exits.h"
#include "shell/settings.h"
#include "store/row_sink.h"
#include "text/prompt.h"

KeyStateRecord KeyState;

void ResetKeyState() { KeyState = KeyStateRecord{}; }

constexpr int16_t KeyEsc = 0x1B;
constexpr int16_t KeyCtrlD = 0x04;
constexpr int16_t KeyBackspace = 0x08;
constexpr int16_t KeyEnter = 0x0D;
constexpr int16_t KeySpace = 0x20;

int16_t ReadKey() {
  if (KeyState.PendingKey != -1) {
    int16_t key = KeyState.PendingKey;
    KeyState.PendingKey = -1;
    return key;
  }
  int16_t key = DosReadKey();
  KeyState.PendingKey = key;
  if (key != KeyEsc) return key;
  KeyState.PendingKey = -1;
  FileList.PlayCount = 0;
  if (!KeyState.PreviewActive) ReturnToRestartPoint();
  KeyState.PendingKey = KeyEsc;
  return KeyEsc;
}

int16_t StepIndex(int16_t direction) {
  if (FileList.Reverse) direction = int16_t(-direction);
  int16_t& current = FileList.Current;
  if (direction > 0) current = FileList.PlayCount > 0 ? int16_t((current + 1) % FileList.PlayCount) : 0;
  else if (direction < 0) current = current == 0 ? int16_t(FileList.PlayCount - 1) : int16_t(current - 1);
  return current;
}

// Tries the entry at Current and those after it until one loads. A decode stopped by a key check
// ends the search where it is: the key acts on the list as it stood, and the store is marked as
// not holding a picture. A file that fails leaves CurrentInfo as it was, so the next file's
// SavedInfo still describes the picture before it.
int16_t LoadWithSkip() {
  bool toStore = LineStore.StoreActive != 0;
  if (toStore) KeyState.ScreenVideo = VideoState;
  int16_t result = -1;
  for (int16_t tries = 0; tries < FileList.PlayCount;) {
    ImageInfo before = CurrentInfo;
    KeyState.DecodeStopped = 0;
    if (OpenEntry(FileList.PlayNames[FileList.Current]) == 0) {
      result = 0;
      break;
    }
    CurrentInfo = before;
    if (KeyState.DecodeStopped || ++tries >= FileList.PlayCount) break;
    StepIndex(1);
  }
  if (toStore) {
    KeyState.StoreComplete = result == 0;
    VideoState = KeyState.ScreenVideo;   // the screen still shows the picture before
  }
  return result;
}

void EndOfListCheck() {
  if (FileList.Current != 0) return;
  if (!Settings.QuitAtEndKeep && !Settings.QuitAtEndRestore) return;
  if (!Settings.SlideShow) DosReadKey();
  if (Settings.QuitAtEndKeep) ExitReleasing(0);
  SetTextMode3();
  ExitRestoring(0);
}

static int16_t Lower(int16_t key) { return key >= 'A' && key <= 'Z' ? int16_t(key + 32) : key; }

// A key command that shows a prompt over the picture while a pre-load runs: the mode and centring
// of the screen, not those of the picture decoding, place the prompt's pixels.
template <typename Command>
static int16_t OnScreenGeometry(Command command) {
  if (!LineStore.StoreActive) return command();
  VideoStateRecord decoding = VideoState;
  VideoState = KeyState.ScreenVideo;
  int16_t result = command();
  VideoState = decoding;
  return result;
}

static int16_t Stop() {
  KeyState.DecodeStopped = 1;
  return -1;
}

int16_t KeyCheckToScreen() {
  int16_t key = ReadKey();
  int16_t result = 0;
  if (key == KeyCtrlD) {
    StepIndex(1);
    result = Delete();
    StepIndex(-1);
  } else if (key == KeyEsc) {
    return Stop();   // only while the picker previews: ReadKey has left ESC in the slot
  } else if (Lower(key) == 'i') {
    ShowScreenInfo();
  } else if (Lower(key) == 'u') {
    StepIndex(1);
    Drop();
    StepIndex(-1);
  } else {
    KeyState.PendingKey = key;
    return 0;
  }
  KeyState.PendingKey = -1;
  return result == 0 ? 0 : Stop();
}

// Keys whose command decodes again or replaces the store's picture stop the pre-load; the key
// stays in the slot for the command loop.
static bool StopsPreload(int16_t key) {
  switch (key) {
    case KeyBackspace: case KeyEsc: case 'R': case 'r': case 'S': case 's': return true;
    case '+': case 'z': return StepMode(VideoState.ModeNumber, 1) > 0;
    case '-': case 'x': return StepMode(VideoState.ModeNumber, -1) > 0;
    default: return false;
  }
}

int16_t KeyCheckToStore() {
  int16_t key = ReadKey();
  int16_t result = 0;
  if (key == KeyCtrlD) {
    result = OnScreenGeometry(Delete);
  } else if (Lower(key) == 'i') {
    OnScreenGeometry(ShowScreenInfo);
  } else if (Lower(key) == 'u') {
    Drop();
  } else {
    KeyState.PendingKey = key;
    return StopsPreload(key) ? Stop() : 0;
  }
  KeyState.PendingKey = -1;
  return result == 0 ? 0 : Stop();
}

static void Invert(uint16_t& flag) { flag = flag ? 0 : 1; }

void DispatchKey(int16_t key) {
  switch (key) {
    case KeyCtrlD: Delete(); return;
    case KeyBackspace: Back(); return;
    case KeyEnter: case KeySpace: Advance(); return;
    case '+': case 'Z': case 'z': ModeStep(1); return;
    case '-': case 'X': case 'x': ModeStep(-1); return;
    case '1':
      Invert(Settings.ModeOneLarger);
      if (!Settings.ModeOneLarger) Settings.AutoMode = 0;
      return;
    case 'A': case 'a':
      Invert(Settings.AutoMode);
      if (!Settings.AutoMode) Settings.ModeOneLarger = 0;
      return;
    case 'D': case 'd': Invert(Settings.DarkestBackground); return;
    case 'I': case 'i':
      ShowScreenInfo();
      KeyState.PendingKey = -1;
      return;
    case 'K': case 'k':
      Invert(Settings.SlideShow);
      LoopState.ShowRunning = 1;
      LoopState.ResumeArmed = 0;
      return;
    case 'R': case 'r': ReverseOrder(); return;
    case 'S': case 's': StretchKey(); return;
    case 'U': case 'u': Drop(); return;
    default: return;
  }
}
