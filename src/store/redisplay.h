// The stored picture shown again: its mode, centring and palette, then its rows from the store.
#pragma once
#include <cstdint>

// Shows the store's picture in its mode; the screen then holds the store's picture.
void Redisplay();
// Draws the stored rows, width bytes each, with the screen off meanwhile.
void DrawFromStore(int16_t width);
