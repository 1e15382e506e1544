// Saving and resuming an execution context: the restart point of the command loop. A resume
// returns to the saved point at once, leaving every call between without running anything in
// them; what those calls must put back, the caller puts back before it resumes.
#pragma once

// Runs body with a restart point saved; true when a ResumeRestart inside it came back to the
// point, false when body returned.
bool RunResumable(void (*body)());
// Back to the point of the innermost RunResumable running.
[[noreturn]] void ResumeRestart();
