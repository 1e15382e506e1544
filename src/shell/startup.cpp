// The program entry: the start-up steps in their fixed order, then the command loop. Also the
// reset of every program-wide record.
#include "shell/startup.h"

#include <cstdio>

#include "base/results.h"
#include "base/settings.h"
#include "base/undo_list.h"
#include "control/command_loop.h"
#include "control/commands.h"
#include "control/keys.h"
#include "control/navigation.h"
#include "display/chipset.h"
#include "display/image_info.h"
#include "display/mode_set.h"
#include "display/mode_table.h"
#include "display/modes.h"
#include "display/palette.h"
#include "files/collection.h"
#include "files/file_list.h"
#include "gif/lzw.h"
#include "gif/reader.h"
#include "pc/dos.h"
#include "pc/far_memory.h"
#include "shell/cleanup.h"
#include "shell/options.h"
#include "store/ems_store.h"
#include "store/line_store.h"
#include "store/row_sink.h"
#include "store/xms_store.h"
#include "text/prompt.h"

// Carries a run from its arguments to the command loop, with the steps passing their results on
// through shared records more than return values. ProgramMain sets up the display, lets the
// options change the mode and store kind, allocates the one store block they select, and hands the
// remaining arguments over as the play list. VisitProgramInputs uses the same option reading but
// touches neither display nor store. The key checks must be installed last here, because the row
// sink's reset sets their pointers to null.
void ResetProgram() {
  ResetSettings();
  ResetOptionScanner();
  ResetExits();
  ResetChipsetState();
  ResetModeTable();
  ResetVideoState();
  ResetPaletteState();
  ResetXmsStore();
  ResetLineStore();
  ResetRowKeyChecks();
  ResetImageInfo();
  ResetGifReader();
  ResetLzwState();
  ResetFileList();
  ResetLoopState();
  ResetKeySlot();
  ResetPreviewState();
  ResetDecodeOutcome();
  ResetPreloadState();
  ResetUndoList();
  ResetDroppedState();
  ResetPromptState();
  InstallKeyChecks();
}

// The store sizes for the largest mode: EMS pages of 16 rows, XMS kilobytes of its pixels.
struct StoreSizes {
  uint16_t EmsPages = 0;
  uint16_t XmsKb = 0;
};

// Used while no store block is held, so it has none to release; once allocation has been tried,
// SetUpEms and SetUpXms leave through ExitReleasing.
[[noreturn]] static void EndDirectly(const char* message) {
  WriteError(message);
  DosTerminate(2);
}

[[noreturn]] static void ModeNotSupported(uint16_t mode) {
  char message[64];
  std::snprintf(message, sizeof message, "video card does not support mode %x\n", unsigned(mode));
  EndDirectly(message);
}

static void SaveTextScreen() {
  // 2000 cells are 80 columns by 25 rows at two bytes each, so the last read is at offset 3998.
  for (uint16_t cell = 0; cell < 2000; ++cell) SavedScreen.Cells[cell] = FarRead16(TextSegment, uint16_t(cell * 2));
  SavedScreen.CursorColumn = CursorColumn();
  SavedScreen.CursorRow = CursorRow();
}

// Sized for the largest mode because the block is held until exit, whichever mode is chosen.
static StoreSizes SizeStore() {
  ModeEntry largest;
  Unused(FindMode(ModeTable.LargestMode, largest));   // the largest mode is one of the table's
  StoreSizes sizes;
  // A partly filled page counts whole: 350 rows give 21 full pages and 14 rows over, so 22.
  sizes.EmsPages = uint16_t(largest.Height / 16 + (largest.Height % 16 ? 1 : 0));
  uint32_t pixels = uint32_t(largest.Width) * largest.Height;
  // One byte per pixel, rounded up: 640 by 350 is 224000 bytes, so 219 KB.
  sizes.XmsKb = uint16_t(pixels / 1024 + (pixels % 1024 ? 1 : 0));
  return sizes;
}

static void ReadOptions(int argc, char** argv) {
  int16_t letter;
  // A bad letter is skipped and scanning goes on. At the end OptionIndex stands at the first
  // argument that is not an option.
  while ((letter = GetOption(int16_t(argc), argv, OptionString)) != OptionsEnd)
    if (letter != OptionBad) ApplyOption(letter, OptionScanner.OptionArgument);
}

static void SetUpEms(const StoreSizes& sizes) {
  if (!EmsPresent()) EndDirectly("EMS memory not detected.  Try using the /mx switch.\n");
  LineStore.EmsHandle = EmsAllocate(sizes.EmsPages);
  if (LineStore.EmsHandle == 0) {
    WriteError("Can't allocate enough EMS memory.  Try using the /mx switch.\n");
    ExitReleasing(2);
  }
  // MapEmsPage and EmsRowOffset depend on these two values, so they must be filled before a row is
  // stored.
  EmsPageFrame(&LineStore.FramePage, &LineStore.PageFrame);
}

static void SetUpXms(const StoreSizes& sizes) {
  if (XmsInit() != XmsFound) EndDirectly("XMS memory not detected.  Try using the /me switch.\n");
  LineStore.XmsHandle = XmsAllocate(sizes.XmsKb);
  if (LineStore.XmsHandle == 0) {
    WriteError("can't allocate enough XMS memory\ntry using the /me switch.\n");
    ExitReleasing(2);
  }
}

// Not to be called during a run: both resets would wipe the live records, store handles included.
// The extended names and folders sit in reused buffers, valid only during the visit call.
void VisitProgramInputs(int argc, char** argv, void (*visit)(void* context, ProgramInput kind, const char* name),
                        void* context) {
  ResetProgram();
  ReadOptions(argc, argv);
  char withExtension[NameSize + 4];
  for (int i = OptionScanner.OptionIndex; i < argc; ++i) {
    visit(context, ProgramInput::File, argv[i]);
    const int n = std::snprintf(withExtension, sizeof withExtension, "%s.gif", argv[i]);
    // snprintf returns the full length wanted, so a name that would be cut short is not reported.
    if (n > 0 && size_t(n) < sizeof withExtension) visit(context, ProgramInput::File, withExtension);
  }
  char token[DirTokenSize];
  NextDirectory(nullptr, nullptr);
  for (const char* at = FileList.DirList; (at = NextDirectory(at, token));) visit(context, ProgramInput::Folder, token);
  ResetProgram();
}

void ProgramMain(int argc, char** argv) {
  ResetProgram();   // every record from its first values
  SaveTextScreen();
  if (!SetUpDisplay()) EndDirectly("SuperVGA not detected\n");
  StoreSizes sizes = SizeStore();   // unused when the table is empty: the next check ends
  ModeEntry entry;
  if (FindMode(VideoState.ModeNumber, entry) != LookupResult::Found) ModeNotSupported(VideoState.ModeNumber);
  ReadOptions(argc, argv);
  // An option may have put in another mode number, so the table is asked again.
  if (FindMode(VideoState.ModeNumber, entry) != LookupResult::Found) ModeNotSupported(VideoState.ModeNumber);
  if (Settings.StoreKind == StoreEms) SetUpEms(sizes);
  else if (Settings.StoreKind == StoreXms) SetUpXms(sizes);
  DosSetBreakHook(BreakHandler);
  FileList.PlayNames = argv + OptionScanner.OptionIndex;   // not owned: they are the arguments
  // With argc 4 and one option argument the index is 2, leaving two names.
  FileList.PlayCount = int16_t(argc - OptionScanner.OptionIndex);
  RunCommandLoop();
}
