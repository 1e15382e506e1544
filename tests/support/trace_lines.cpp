// The trace helpers of every test.
#include "support/trace_lines.h"

#include <algorithm>

void CollectTrace(void* context, const char* line) { static_cast<std::vector<std::string>*>(context)->push_back(line); }

// Counts whole-line matches only; a longer line that contains the text does not count.
int TraceCount(const std::vector<std::string>& trace, const std::string& line) {
  return int(std::count(trace.begin(), trace.end(), line));
}

// rfind from position 0 can match only at the start of a line. An empty prefix keeps every line.
std::vector<std::string> TraceLines(const std::vector<std::string>& trace, const std::string& prefix) {
  std::vector<std::string> lines;
  for (const std::string& line : trace)
    if (line.rfind(prefix, 0) == 0) lines.push_back(line);
  return lines;
}
