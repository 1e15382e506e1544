// Runs the calling thread on one CPU, so that work the program spreads over threads is done one
// piece at a time, as on a machine of one CPU.
#pragma once
#include <sched.h>

// Keeps the CPUs the thread may use in `all` (to give back with sched_setaffinity) and moves it
// to the first of them; false when either call fails.
inline bool PinToOneCpu(cpu_set_t& all) {
  if (sched_getaffinity(0, sizeof all, &all) != 0) return false;
  cpu_set_t one;
  CPU_ZERO(&one);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &all)) {
      CPU_SET(cpu, &one);
      break;
    }
  return sched_setaffinity(0, sizeof one, &one) == 0;
}
