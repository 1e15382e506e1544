// The signal flag and its wake-up pipe. A signal handler may only touch a lock-free flag and make
// async-signal-safe calls (write), so these are the one state of the host outside a record.
#include "host/common/break_signals.h"

#include <fcntl.h>
#include <unistd.h>
#include <csignal>
#include <initializer_list>

static volatile std::sig_atomic_t BreakSignalRaised = 0;
static int WakePipe[2] = {-1, -1};

static void OnBreakSignal(int) {
  BreakSignalRaised = 1;
  if (WakePipe[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(WakePipe[1], &byte, 1);   // full: already awake
  }
}

static void MakeWakePipe() {
  if (WakePipe[0] >= 0 || pipe2(WakePipe, O_NONBLOCK | O_CLOEXEC) == 0) return;
  WakePipe[0] = WakePipe[1] = -1;
}

void BreakSignalsInstall() {
  MakeWakePipe();
  struct sigaction action = {};
  action.sa_handler = OnBreakSignal;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

bool BreakSignalTake() {
  if (!BreakSignalRaised) return false;
  BreakSignalRaised = 0;
  char bytes[64];
  while (WakePipe[0] >= 0 && read(WakePipe[0], bytes, sizeof bytes) > 0) {
  }
  return true;
}

int BreakSignalWakeFd() { return WakePipe[0]; }
