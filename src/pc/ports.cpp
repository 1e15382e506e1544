// Port I/O dispatch and the interrupt flag.
#include "pc/ports.h"
#include "pc/devices.h"
#include "pc/test_hooks.h"

// Every access goes byte by byte through one table of handlers indexed by port, and is counted and
// optionally logged on the way.
PortsRecord Ports;

// Detaches the log without freeing it, so a log has to be attached after the reset.
void PortsReset() {
  for (int run = 0; run < 256; ++run) {
    if (!Ports.MappedRuns[run]) continue;
    // Run 3, for example, covers ports 300h to 3FFh.
    for (int port = run * 256; port < run * 256 + 256; ++port) Ports.Handlers[port] = PortHandler{};
    Ports.MappedRuns[run] = false;
  }
  Ports.InterruptsEnabled = true;
  Ports.Accesses = 0;
  Ports.Log = nullptr;
}

void MapPort(uint16_t port, PortHandler handler) {
  Ports.Handlers[port] = handler;
  Ports.MappedRuns[port >> 8] = true;
}

void MapPorts(uint16_t first, uint16_t last, PortHandler handler) {
  // The counter is wider than a port: 16 bits would wrap after FFFFh and never pass a last of
  // FFFFh.
  for (uint32_t port = first; port <= last; ++port) MapPort(uint16_t(port), handler);
}

static void Record(uint16_t port, uint8_t value, bool output) {
  ++Ports.Accesses;
  if (Ports.Log) Ports.Log->push_back(PortEvent{port, value, output, Ports.InterruptsEnabled});
}

uint8_t PortIn8(uint16_t port) {
  const PortHandler& handler = Ports.Handlers[port];
  uint8_t value = handler.In ? handler.In(port) : 0xFF;
  Record(port, value, false);
  return value;
}

void PortOut8(uint16_t port, uint8_t value) {
  // Recorded before the handler runs, so accesses the handler makes itself are logged after this
  // one.
  Record(port, value, true);
  const PortHandler& handler = Ports.Handlers[port];
  if (handler.Out) handler.Out(port, value);
}

void PortOut16(uint16_t port, uint16_t value) {
  PortOut8(port, uint8_t(value));
  PortOut8(uint16_t(port + 1), uint8_t(value >> 8));
}

uint16_t PortIn16(uint16_t port) {
  // A separate statement fixes the order, low port first; operands of | have none.
  uint8_t low = PortIn8(port);
  return uint16_t(low | PortIn8(uint16_t(port + 1)) << 8);
}

void DisableInterrupts() { Ports.InterruptsEnabled = false; }
void EnableInterrupts() { Ports.InterruptsEnabled = true; }
bool InterruptsEnabled() { return Ports.InterruptsEnabled; }
