// A second LZW decoder for tests, written the plain way: one byte at a time, prefix chains walked
// into a stack. It is the yardstick for streams giflib does not decode the same way (damaged
// tables, cut data, a sink that stops).
#pragma once
#include <cstdint>
#include <vector>

struct PlainRun {
  int16_t Result = 0;
  std::vector<std::vector<uint8_t>> Rows;   // each as long as its sink call's count
};

// Decodes data that start at the code-size byte and go on to the end of the file; the sink
// stops (returns -1) on row number stopAtRow (1-based), never when it is 0.
PlainRun PlainLzwDecode(const std::vector<uint8_t>& data, int rowLength, int stopAtRow = 0);
