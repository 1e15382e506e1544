// UNBUILT: the GIF encoder's interface is written by its owner.
#pragma once
