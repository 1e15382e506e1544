// The picture on the screen captured into the store, as the picture the store then holds.
#pragma once

// Reads the screen's picture, its rows as they were drawn, into the store, with the size and
// colours the reader found for it.
void CaptureScreen();
