// The viewer executable: the host's run with the program as its body. Exit status: the program's
// own, 64 for a host usage error, 74 for an output that failed, 71 when the host could not go on.
#include "host/entry/host_main.h"
#include "shell/startup.h"

int main(int argc, char** argv) { return HostMain(argc, argv, ProgramMain); }
