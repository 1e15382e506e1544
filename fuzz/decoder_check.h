// The decoder against two others on one input taken as a GIF file: the plain one-byte-at-a-time
// decoder of the tests (always, once the reader reaches the image data) and giflib (where giflib
// decodes the first image cleanly and the stream takes no road on which the two part by rule).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Runs the input through the reader and decoder; empty when the rows agree, else the difference.
std::string CheckDecoderInput(const uint8_t* data, size_t size);
