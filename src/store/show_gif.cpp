// A GIF file shown: the decode numbered as the picture of the screen or the store, the screen's
// mode and palette set when its rows go there, then the reader's decode into the caller's sink.
#include "store/show_gif.h"

#include "base/settings.h"
#include "display/image_info.h"
#include "display/mode_set.h"
#include "display/palette.h"
#include "gif/reader.h"
#include "store/line_store.h"

void BeginPicture() {
  uint32_t number = ++LineStore.Pictures;
  if (LineStore.StoreActive) {
    LineStore.StorePicture = number;
    CopyPictureFile(LineStore.StoreFile, GifReader.Opened);
    return;
  }
  LineStore.ScreenPicture = number;
  CopyPictureFile(LineStore.ScreenFile, GifReader.Opened);
  LineStore.ScreenInfo = CurrentInfo;
  LineStore.ScreenStretched = Settings.Stretch;
}

// Sets up a decode: the picture's mode and palette when its rows go to the screen, its centring
// and its number.
static void BeginShowing() {
  if (!LineStore.StoreActive) {
    SetModeForPicture();
    LoadPalette();
  }
  ComputeCentring();
  BeginPicture();
}

GifResult ShowGif(const char* name, RowSink sink) {
  LineStore.NextRow = 0;
  return DecodeGif(name, PictureTarget{BeginShowing, sink});
}
