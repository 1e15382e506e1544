// UNBUILT: placeholder so the tree links.
#include "support/gif_fixtures.h"
