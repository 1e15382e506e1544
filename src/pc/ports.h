// Port I/O and the interrupt flag. A port no device decodes reads FFh and ignores writes.
#pragma once
#include <cstdint>
#include <vector>

#include "pc/port_io.h"

struct PortHandler {
  uint8_t (*In)(uint16_t port) = nullptr;
  void (*Out)(uint16_t port, uint8_t value) = nullptr;
};

// One port access as a test sees it.
struct PortEvent {
  uint16_t Port;
  uint8_t Value;
  bool Output;
  bool InterruptsEnabled;
};

struct PortsRecord {
  PortHandler Handlers[65536] = {};
  // Which runs of 256 handlers hold a mapping, so a reset clears those and leaves the rest of
  // the table (1 MB, most of it never used) untouched.
  bool MappedRuns[256] = {};
  // Off until PortsReset, as a CPU comes out of reset; so the record starts all zero and its
  // megabyte takes no room in the executable nor pages of it in memory.
  bool InterruptsEnabled = false;
  uint64_t Accesses = 0;                   // every byte access, decoded or not
  std::vector<PortEvent>* Log = nullptr;   // when set, every byte access is appended
};
extern PortsRecord Ports;

void MapPort(uint16_t port, PortHandler handler);
void MapPorts(uint16_t first, uint16_t last, PortHandler handler);
