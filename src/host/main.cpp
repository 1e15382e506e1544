// UNBUILT: placeholder entry so the tree links; the host owner replaces this file.
#include "pc/pc.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
  PcReset(PcConfig{});
  try {
    ProgramMain(argc, argv);
  } catch (const PcExit& exit) {
    return exit.Code;
  }
}
