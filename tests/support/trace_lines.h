// Reading a run's trace, in process or from a trace file: how often a line occurs, and the lines
// that start with a prefix, in order.
#pragma once
#include <string>
#include <vector>

int TraceCount(const std::vector<std::string>& trace, const std::string& line);
std::vector<std::string> TraceLines(const std::vector<std::string>& trace, const std::string& prefix);
// A FrontEnd trace hook: appends each line to the std::vector<std::string> context points at.
void CollectTrace(void* context, const char* line);
