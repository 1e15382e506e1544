// The file picker: the collection's names in columns of twelve cells on a text screen, a cursor,
// picks in the order made, preview, information line and delete, the mode steps and the viewer's
// toggles. Enter makes the picked files the play list; Esc ends the program.
#include "control/picker.h"

#include <cstdio>
#include <cstring>

#include "base/letter_case.h"
#include "base/run_end.h"
#include "base/settings.h"
#include "control/commands.h"
#include "control/key_codes.h"
#include "control/keys.h"
#include "control/navigation.h"
#include "display/mode_set.h"
#include "display/mode_table.h"
#include "display/modes.h"
#include "files/collection.h"
#include "files/entries.h"
#include "files/file_list.h"
#include "pc/dos.h"
#include "pc/far_memory.h"
#include "store/line_store.h"
#include "text/prompt.h"

// One run's picks: how many names are picked, and the last pick number given.
struct PickerRunRecord {
  int16_t Picked = 0;
  int16_t Counter = 0;
  uint16_t Done = 0;
};
static PickerRunRecord PickerRun;

constexpr int16_t ColumnWidth = 12;
constexpr uint16_t NameCell = 0x0700;   // light grey on black

static int16_t ReadPickerKey() {
  uint8_t code = DosReadKey();
  return code != 0 ? int16_t(code) : Extended(DosReadKey());
}

static int16_t Count() { return FileList.CollectionCount; }
static int16_t Rows() { return PickerScreen.TextRows; }
static int16_t CursorIndex() { return int16_t(PickerScreen.PickerColumn * Rows() + PickerScreen.PickerRow); }

static void MoveTo(int16_t index) {
  PickerScreen.PickerColumn = int16_t(index / Rows());
  PickerScreen.PickerRow = int16_t(index % Rows());
}

// The text buffer offset of one cell of a name's twelve.
static uint16_t CellOffset(int16_t index, int16_t cell) {
  int32_t row = index % Rows(), column = index / Rows() * ColumnWidth + cell;
  return uint16_t(2 * (row * PickerScreen.TextCols + column));
}

// Rewrites the attributes of the twelve cells of a name.
static void Recolour(int16_t index, uint8_t (*change)(uint8_t)) {
  for (int16_t cell = 0; cell < ColumnWidth; ++cell) {
    uint16_t attribute = uint16_t(CellOffset(index, cell) + 1);
    FarWrite8(TextSegment, attribute, change(FarRead8(TextSegment, attribute)));
  }
}

static uint8_t Blue(uint8_t attribute) { return uint8_t((attribute & 0x70) | 0x01); }
static uint8_t Grey(uint8_t attribute) { return uint8_t((attribute & 0x70) | 0x07); }
// Foreground and background exchanged: bits 0-2 from bits 4-6, bits 4-7 from bits 0-3.
static uint8_t Swapped(uint8_t attribute) { return uint8_t((attribute >> 4 & 0x07) | (attribute & 0x0F) << 4); }

static void ToggleCursor() { Recolour(CursorIndex(), Swapped); }

static void DrawScreen() {
  if (GetBiosMode() != uint16_t(PickerScreen.TextMode)) SetBiosMode(uint16_t(PickerScreen.TextMode));
  else ClearTextScreen(PickerScreen.TextCols, PickerScreen.TextRows);
  HideCursor();
  for (int16_t i = 0; i < Count(); ++i) {
    const char* name = FileList.Collection[i];
    for (int16_t k = 0; k < ColumnWidth && name[k]; ++k)
      FarWrite16(TextSegment, CellOffset(i, k), uint16_t(NameCell | uint8_t(name[k])));
  }
  for (int16_t i = 0; i < Count(); ++i)
    if (FileList.SelectionNumbers[i]) Recolour(i, Blue);
  ToggleCursor();
}

// The cursor movements. A move that would leave the names keeps the cursor where it is.
static void MoveDown() {
  PickerScreenRecord& s = PickerScreen;
  if (s.PickerRow < Rows() - 1 && CursorIndex() + 1 < Count()) ++s.PickerRow;
  else if ((s.PickerColumn + 1) * Rows() < Count()) MoveTo(int16_t((s.PickerColumn + 1) * Rows()));
}

static void MoveUp() {
  PickerScreenRecord& s = PickerScreen;
  if (s.PickerRow > 0) --s.PickerRow;
  else if (s.PickerColumn > 0) MoveTo(int16_t(s.PickerColumn * Rows() - 1));
}

static bool InLastColumn() { return (PickerScreen.PickerColumn + 1) * Rows() > Count(); }

static void LastRowOfColumn() {
  PickerScreen.PickerRow = InLastColumn() ? int16_t((Count() - 1) % Rows()) : int16_t(Rows() - 1);
}

// End keeps the row, except in a last column too short for it: there it goes to the last name, so
// the cursor always stands on a name.
static void LastColumn() {
  PickerScreen.PickerColumn = int16_t((Count() - 1) / Rows());
  if (CursorIndex() >= Count()) MoveTo(int16_t(Count() - 1));
}

static void Pick(int16_t index) {
  FileList.SelectionNumbers[index] = ++PickerRun.Counter;
  ++PickerRun.Picked;
}

static void TogglePick() {
  int16_t index = CursorIndex();
  if (FileList.SelectionNumbers[index]) {
    FileList.SelectionNumbers[index] = 0;
    --PickerRun.Picked;
    Recolour(index, Grey);
  } else {
    Pick(index);
    Recolour(index, Blue);
  }
  MoveDown();
}

static void FindByFirstLetter() {
  int16_t letter = UpperCase(ReadPickerKey());
  for (int16_t i = 0; i < Count(); ++i) {
    if (uint8_t(FileList.Collection[i][0]) != letter) continue;
    MoveTo(i);
    return;
  }
}

// The path of the name under the cursor, "DIR\NAME" and a suffix, in upper case; a relative
// directory counts from the starting directory. False when it does not fit.
static bool CursorPath(char* path, const char* suffix) {
  const char* entry = FileList.Collection[CursorIndex()];
  const char* directory = EntryDirectory(entry);
  if (!directory) directory = "";
  size_t length = std::strlen(directory);
  const char* separator = length > 0 && (directory[length - 1] == '\\' || directory[length - 1] == '/') ? "" : "\\";
  int n = std::snprintf(path, EntryPathSize, "%s%s%s%s", directory, separator, entry, suffix);
  for (char* p = path; *p; ++p) *p = char(UpperCase(uint8_t(*p)));
  return n >= 0 && size_t(n) < EntryPathSize;
}

bool PickerCursorFile(char* path) {
  if (!FileList.Collection || PickerRun.Done || CursorIndex() >= Count()) return false;
  return CursorPath(path, ".GIF");
}

// The file the name under the cursor leads to as the question appears, when it is the file the
// collection listed under that name; otherwise the listed identity, which no file as it is now
// matches, so y deletes nothing.
static DosFileId SeenNow(const char* path, const char* entry) {
  const DosFileId listed = EntryIdOf(entry);
  DosFileId now;
  return DosPathIdentity(path, now) == DosOk && now.SameNode(listed) ? now : listed;
}

// Ctrl-D: asks, and on y deletes the file under the cursor, the one the collection listed under
// that name, and marks its name with "?"; a delete that fails (the file is gone, read-only, or
// another file now has its path) leaves the name as it was. The prompt may show the path cut;
// the file deleted is the whole path's.
static void DeleteUnderCursor() {
  char path[EntryPathSize];
  char* entry = FileList.Collection[CursorIndex()];
  DosChangeDir(FileList.StartDir);
  if (CursorPath(path, ".GIF") && DeleteWithPrompt(path, SeenNow(path, entry))) entry[0] = '?';
  DrawScreen();
}

static void ShowInfoUnderCursor() {
  char path[EntryPathSize];
  DosChangeDir(FileList.StartDir);
  if (CursorPath(path, "")) ShowFileInfo(path);
}

// P: the picture to the screen; its decode is stopped by Esc, which here ends only the preview.
static void Preview() {
  LineStore.StoreActive = 0;
  PreviewState.Active = 1;
  Unused(ShowEntry(FileList.Collection[CursorIndex()]));   // a file that fails shows what it drew
  ReadKey();
  KeySlot.Key = NoPendingKey;
  PreviewState.Active = 0;
  DrawScreen();
}

static void StepDisplayMode(int16_t direction) {
  int16_t next = StepMode(VideoState.ModeNumber, direction);
  if (next <= 0) return;
  VideoState.ModeNumber = uint16_t(next);
  Settings.AutoMode = 0;
  Settings.ModeOneLarger = 0;
}

[[noreturn]] static void Leave() {
  if (PickerScreen.TextMode != ModeText80x25) SetTextMode3();
  DosChangeDir(FileList.StartDir);
  ExitRestoring(0);
}

static void Finish() {
  PickerRun.Done = 1;
  if (PickerRun.Picked == 0) Pick(CursorIndex());
}

static void StepModeUp() { StepDisplayMode(1); }
static void StepModeDown() { StepDisplayMode(-1); }
static void FirstColumn() { PickerScreen.PickerColumn = 0; }
static void TopOfColumn() { PickerScreen.PickerRow = 0; }

static void ColumnLeft() {
  if (PickerScreen.PickerColumn > 0) --PickerScreen.PickerColumn;
}

static void ColumnRight() {
  PickerScreenRecord& s = PickerScreen;
  if ((s.PickerColumn + 1) * Rows() + s.PickerRow < Count()) ++s.PickerColumn;
}

static void LastName() { MoveTo(int16_t(Count() - 1)); }
static void FirstName() { MoveTo(0); }

static bool RunRedrawKey(int16_t key) {
  switch (LowerCase(key)) {
    PICKER_REDRAW_KEYS(KEY_CASE)
    default: return false;
  }
}

static bool RunPickerKey(int16_t key) {
  switch (LowerCase(key)) {
    PICKER_KEYS(KEY_CASE)
    default: return false;
  }
}

// Ctrl-D and P draw the whole screen again; every other key moves the cursor's colours along.
static void HandleKey(int16_t key) {
  if (RunRedrawKey(key)) return;
  ToggleCursor();
  if (!RunPickerKey(key)) ToggleSetting(key);
  ToggleCursor();
}

// The picked entries to the end, in pick order, each with its number; the rest keep name order.
static void ReorderByPick() {
  char** entries = FileList.Collection;
  int16_t* numbers = FileList.SelectionNumbers;
  for (int16_t i = 1; i < Count(); ++i) {
    char* entry = entries[i];
    int16_t number = numbers[i];
    int16_t j = i;
    for (; j > 0 && numbers[j - 1] > number; --j) {
      entries[j] = entries[j - 1];
      numbers[j] = numbers[j - 1];
    }
    entries[j] = entry;
    numbers[j] = number;
  }
}

void RunPicker() {
  FileList.Reverse = 0;
  if (FileList.Owned) ReleaseEntries(FileList.PlayNames);
  FileList.PlayNames = nullptr;
  FileList.PlayCount = 0;
  FileList.Owned = 1;
  if (!FileList.Collection) BuildCollection();
  for (int16_t i = 0; i <= Count(); ++i) FileList.SelectionNumbers[i] = 0;
  SortByName();
  PickerRun = PickerRunRecord{};
  DrawScreen();
  while (!PickerRun.Done) HandleKey(ReadPickerKey());
  ReorderByPick();
  FileList.PlayNames = CopyEntries(FileList.Collection + (Count() - PickerRun.Picked), PickerRun.Picked);
  FileList.PlayCount = PickerRun.Picked;
  FileList.Current = 0;
}
