// The program entry and the reset of every program record.
#pragma once
#include <cstdint>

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

// What the program shows, for a host that says it in words of its own (a window's title, a
// page's status): the file of the picture on the screen, the file of the name under the file
// picker's cursor while the picker runs, and the prompt line while it waits for its key. A file
// is named by the DOS path it was opened by and the DOS directory that path counts from; a path
// is empty where there is none. Read at a front end's hook, between the program's steps.
struct ProgramView {
  const char* PicturePath = "";
  const char* PictureBase = "";
  uint32_t PictureNumber = 0;   // another number: another picture, even of the same file
  char HighlightedPath[512] = {};
  const char* HighlightedBase = "";
  const char* Prompt = "";
};
void ReadProgramView(ProgramView& view);
