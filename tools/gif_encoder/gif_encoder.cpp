// UNBUILT: placeholder so the tree links; the owner replaces this file.
#include "gif_encoder/gif_encoder.h"
