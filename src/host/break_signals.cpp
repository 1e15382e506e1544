// The signal flag. A signal handler may only touch a lock-free flag, so this is the one state of
// the host outside a record.
#include "host/break_signals.h"

#include <csignal>
#include <initializer_list>

static volatile std::sig_atomic_t BreakSignalRaised = 0;

static void OnBreakSignal(int) { BreakSignalRaised = 1; }

void BreakSignalsInstall() {
  struct sigaction action = {};
  action.sa_handler = OnBreakSignal;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

bool BreakSignalTake() {
  if (!BreakSignalRaised) return false;
  BreakSignalRaised = 0;
  return true;
}
