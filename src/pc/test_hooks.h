// What tests ask of the PC beyond what a program can: failures made to order, the state of DOS's
// files and searches, counters, and accesses no program makes. Only tests and the host include it.
#pragma once
#include <cstdint>

// State of the DOS side (open files, searches, break hook).
struct DosStats {
  int OpenFiles = 0;
  int Searches = 0;   // searches started and not yet run to their end
  bool BreakHook = false;
};
DosStats DosQuery();
// Called at every find first with the host directory about to be searched, before it is read (a
// test changes the disk there at a point the program cannot tell from outside).
void DosSetSearchHook(void (*hook)(void* context, const char* hostDirectory), void* context);
// The moments of a delete another program could change the disk at: the entry has been looked at
// and found to be the file to delete; the entry has been moved aside under a private name.
enum class DosDeleteStep { Checked, MovedAside };
// Called at each of those moments with the host path being deleted (a test changes the disk there).
void DosSetDeleteHook(void (*hook)(void* context, const char* hostPath, DosDeleteStep step), void* context);

// Until the next reset, the host's file system is taken to have no rename that refuses to replace
// an entry, as some network and FUSE file systems, which answer such a rename with EINVAL.
void DosWithoutNoReplaceRenames();

// Make the n-th call (1 = the next) of one EMS function fail with an error status.
void EmsFailCall(uint8_t function, int nth = 1);
bool EmsAnyAllocated();
// Make the n-th call (1 = the next) of one XMS function fail.
void XmsFailCall(uint8_t function, int nth = 1);
bool XmsAnyAllocated();

uint32_t BiosCallCount();   // every INT 10h call so far
// Until the next reset, the video BIOS answers a request for mode as a BIOS without it does: the
// mode before stays (some cards' BIOSes have no 132-column text modes).
void VideoBiosWithhold(uint8_t mode);
int KeyboardCount();   // keys waiting in the buffer
// A word IN: the low byte from port, the high byte from port + 1.
uint16_t PortIn16(uint16_t port);
