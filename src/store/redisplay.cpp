// The stored picture shown again in its mode, and the screen's record of it.
#include "store/redisplay.h"

#include "base/settings.h"
#include "display/image_info.h"
#include "display/mode_set.h"
#include "display/palette.h"
#include "display/pixels.h"
#include "store/line_store.h"
#include "store/stored_rows.h"

void Redisplay() {
  SetModeForPicture();
  ComputeCentring();
  LoadPalette();
  DrawFromStore(int16_t(CurrentInfo.ScreenWidth));
  LineStore.ScreenPicture = LineStore.StorePicture;
  LineStore.ScreenFile = LineStore.StoreFile;
  LineStore.ScreenInfo = CurrentInfo;
  LineStore.ScreenStretched = Settings.Stretch;
}

void DrawFromStore(int16_t width) {
  ScreenOff();
  CopyStoreToScreen(uint16_t(width));
  ScreenOn();
}
