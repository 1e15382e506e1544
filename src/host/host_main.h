// The whole host run behind the executable's main: options, outputs, window or headless front
// end, the program, its exit status. Tests call it in-process with a program of their choosing.
#pragma once

// program: the program's entry, called with argv[0] "VIEWER" and the program arguments; it ends
// through the PC's exits. Returns the process exit status.
int HostMain(int argc, char** argv, void (*program)(int argc, char** argv));
