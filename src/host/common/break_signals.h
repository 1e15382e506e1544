// Interrupt, terminate and hang-up signals turned into Ctrl-Break: the handler only raises a flag
// and writes a byte into a pipe, and the front end presses Break when it next looks (at a status
// check, a wait step, an event). A wait that sleeps on the pipe's read end wakes at the signal.
#pragma once

// Installs the handler for SIGINT, SIGTERM and SIGHUP (without restarting interrupted calls, so a
// blocking wait returns early) and makes the wake-up pipe.
void BreakSignalsInstall();
// True once after each signal; empties the wake-up pipe.
bool BreakSignalTake();
// The read end of the wake-up pipe, readable after a signal until BreakSignalTake; -1 before
// BreakSignalsInstall.
int BreakSignalWakeFd();
