// The program entry and the reset of every program record.
#pragma once

// Runs the viewer with its arguments; ends only through the exits (DOS terminate).
[[noreturn]] void ProgramMain(int argc, char** argv);
// Puts every program-wide record back to its first values.
void ResetProgram();

// The names of what a run with these arguments may read, as the program reads its options (the
// switch character, grouped letters, an option's value in its own argument or the next): each
// play-list argument as the reader tries it (as given, then with ".gif"), and each directory of
// the directory list (the current one when the list is empty), whose "*.GIF" entries the file
// list reads. Every record is at its first values afterwards.
enum class ProgramInput { File, Folder };
void VisitProgramInputs(int argc, char** argv, void (*visit)(void* context, ProgramInput kind, const char* name),
                        void* context);
