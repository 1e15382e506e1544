// UNBUILT: GIF fixtures are written by the decoder owner.
#pragma once
