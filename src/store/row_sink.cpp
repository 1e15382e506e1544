// UNBUILT: placeholder bodies so the tree links; the owner replaces this file.
#include "store/row_sink.h"
LineStoreRecord LineStore;
void ResetLineStore() { LineStore = LineStoreRecord{}; }
int16_t StoreRow(uint8_t*, int16_t) { return 0; }
int16_t PlaceRow(int16_t, int16_t, const uint8_t*) { return 0; }
int16_t Redisplay() { return 0; }
int16_t DrawFromStore(int16_t) { return 0; }
int16_t CaptureScreen() { return 0; }
