// UNBUILT: placeholder so the tree links.
#include "support/harness.h"
