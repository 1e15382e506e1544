// The screen's picture captured into the store: its record and rows become the store's.
#include "store/capture_screen.h"

#include "display/image_info.h"
#include "display/mode_set.h"
#include "display/palette.h"
#include "gif/reader.h"
#include "store/line_store.h"
#include "store/stored_rows.h"

void CaptureScreen() {
  CurrentInfo = LineStore.ScreenInfo;
  CurrentInfo.Interlaced = 0;   // the store gets the rows in screen order
  LineStore.StorePicture = LineStore.ScreenPicture;
  LineStore.StoreFile = LineStore.ScreenFile;
  PreparePalette(GifReader.Handle < 0 ? PaletteStart::Kept : PaletteStart::File);
  ComputeCentring();
  CopyScreenToStore(CurrentInfo.ScreenWidth);
}
