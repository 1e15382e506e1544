// The whole host run behind the executable's main: options, outputs, window or headless front
// end, the program, its exit status. Tests call it in-process with a program of their choosing.
#pragma once

// The exit status of a run the host could not carry on: memory, or another resource the host
// itself needs, ran out (said in one line on standard error); the outputs written so far are
// closed as they stand.
constexpr int HostFailed = 71;

// program: the program's entry, called with argv[0] "VIEWER" and the program arguments; it ends
// through the PC's exits. Returns the process exit status; no exception leaves it.
int HostMain(int argc, char** argv, void (*program)(int argc, char** argv));
