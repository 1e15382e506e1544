// Interrupt, terminate and hang-up signals turned into Ctrl-Break: the handler only raises a flag,
// and the front end presses Break when it next looks (at a status check, a wait step, an event).
#pragma once

// Installs the handler for SIGINT, SIGTERM and SIGHUP (without restarting interrupted calls, so a
// blocking wait returns early).
void BreakSignalsInstall();
// True once after each signal.
bool BreakSignalTake();
