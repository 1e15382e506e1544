// The program entry and the reset of every program record.
#pragma once

// Runs the viewer with its arguments; ends only through the exits (DOS terminate).
[[noreturn]] void ProgramMain(int argc, char** argv);
// Puts every program-wide record back to its first values.
void ResetProgram();
