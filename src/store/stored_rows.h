// The rows of the picture that the mode shows, copied between the line store and the screen
// through the reader's row buffer: width bytes each, cut to the mode's width and to the room of a
// stored row.
#pragma once
#include <cstdint>

// Draws the stored rows on the screen as the row sink places rows.
void CopyStoreToScreen(uint16_t width);
// Reads the picture's rows back from the screen, as the picture there was drawn, into the store.
void CopyScreenToStore(uint16_t width);
