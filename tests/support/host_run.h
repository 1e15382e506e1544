// The host's whole run in this process (HostMain over the program), as the executable runs it.
#pragma once
#include <string>
#include <vector>

// Runs HostMain with the arguments in folder (empty: the current one), standard error into
// errors; gives the exit status.
int RunHostIn(const std::string& folder, std::vector<std::string> args, std::string& errors);
// The same over another program.
int RunHostIn(const std::string& folder, std::vector<std::string> args, std::string& errors,
              void (*program)(int argc, char** argv));
