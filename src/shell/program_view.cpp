// What the program shows, read from its records for the host: the picture on the screen, the
// name under the picker's cursor, the prompt.
#include "shell/startup.h"

#include "control/picker.h"
#include "files/file_list.h"
#include "store/line_store.h"
#include "text/prompt.h"

static_assert(sizeof ProgramView::HighlightedPath == EntryPathSize);

void ReadProgramView(ProgramView& view) {
  view = ProgramView{};
  const PictureFile& screen = LineStore.ScreenFile;
  if (LineStore.ScreenPicture != 0 && screen.Known) {
    view.PicturePath = screen.Path;
    view.PictureBase = screen.Base;
    view.PictureNumber = LineStore.ScreenPicture;
  }
  if (PickerCursorFile(view.HighlightedPath)) view.HighlightedBase = FileList.StartDir;
  if (PromptState.Shown) view.Prompt = PromptState.Shown;
}
