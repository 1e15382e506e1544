// The file picker's entry while the picker screen is not there: an empty play list ends the
// program as the picker's ESC does, on the text screen found at start.
#include "files/picker.h"

#include "display/mode_set.h"
#include "shell/exits.h"

void RunPicker() {
  if (GetBiosMode() != 3) SetTextMode3();
  ExitRestoring(0);
}
