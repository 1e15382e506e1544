// The files a run writes (the trace, the key recording, the snapshots, the GIF) against the files it
// reads: no output may replace a picture the run can show or the key script it reads, and an
// output that cannot be written is said once on standard error, the run goes on and the process
// ends with a status of its own.
#pragma once
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "host/options/host_options.h"

constexpr int HostOutputFailed = 74;   // the run went well, but an output could not be written
// The PNG text chunk (keyword, a zero byte, text) every snapshot carries, by which a later run tells
// its own old snapshots from a person's files of the same names.
constexpr std::string_view SnapshotMark{"Software\0viewer", 15};

struct OutputStateRecord {
  bool Failed = false;      // some output could not be written
  bool TraceSaid = false;   // each output's failure is said once
  bool RecordSaid = false;
  bool SnapshotsSaid = false;
  bool GifSaid = false;
};
extern OutputStateRecord OutputState;

void OutputStateReset();
// Whether the outputs the settings name leave every input alone: no file the program can read on
// the PC config gives (its own options and name resolution tell which), no key script, no file
// that begins like a GIF; else the one-line message. A character device is never refused.
bool OutputsSpareInputs(const HostSettingsRecord& settings, const PcConfig& config, std::string& error);
// Makes the relative paths of the outputs and the key script absolute against the current
// folder, before the run changes into another one: each stays where it was named. False when the
// current folder cannot be told.
bool AnchorOutputPaths(HostSettingsRecord& settings);
// Says, once for each option, that its output could not be written (errno_value: why), and
// marks the run's status.
void OutputFailed(const char* option, const std::string& path, int errnoValue);
// The same with the reason in words, for a failure errno does not describe.
void OutputFailed(const char* option, const std::string& path, const std::string& reason);
// The process's status: the program's own, or HostOutputFailed when the program ended well but an
// output failed.
int StatusAfterOutputs(int programStatus);
// Opens path to be written from its start, as fopen's "w" does, but looks at the file it opened
// before cutting it: a regular file that begins like a GIF (one another program may have saved
// under path since the outputs were looked at) is left as it is (-1, EEXIST), and so is one that
// cannot be read (-1, EACCES). A device or a FIFO is opened for writing as it is; a FIFO that
// nothing reads is refused at once (ENXIO). The descriptor, or -1 (errno says why).
int OpenOutputCut(const std::string& path);
// The same as a stream; null when it cannot be opened.
std::FILE* OpenOutputFile(const std::string& path);
// Writes the snapshot path by way of a fresh temporary file beside it, which takes the name only
// when write (given the temporary file, open for writing) succeeded and the file was closed without
// error, so no half-written file is ever left under path. The name is taken by renames onto free
// names only: an old snapshot under path is moved aside first and removed once the new file has
// the name. A character device under path is written to, not replaced; any other file under path
// that is not a snapshot an earlier run wrote (a person's picture or notes, a GIF), one that another
// program may have put there while the run went on or at any moment of the write, is never
// replaced: the write fails with EEXIST.
bool WriteReplacing(const std::string& path, const std::function<bool(std::FILE* file)>& write);
// Removes the file under path only while it is the file open as descriptor, a file of the run's
// own: the entry is moved aside before the look, so a file another program put under path, at
// any moment, stays (false, EEXIST).
bool RemoveOwnFile(const std::string& path, int descriptor);
// Gives the file temporary the name path in place of the file open as descriptor, in the same way:
// when path names another file, that file stays and temporary keeps its name (false, EEXIST).
// With no file under path, temporary simply takes the name.
bool ReplaceOwnFile(const std::string& temporary, const std::string& path, int descriptor);

// The moments of a replacement another program could change the disk at: the file under path has
// been found to be no GIF (or the run's own file, or a capture's name has been claimed); the file
// under path has been moved aside under a private name.
enum class ReplaceStep { Checked, MovedAside };
// Called at each of those moments with the path being written (a test changes the disk there).
void SetReplaceHook(void (*hook)(void* context, const std::string& path, ReplaceStep step), void* context);
// While refused is true, the outputs' renames act as on a file system without renames that never
// replace an entry (some network and FUSE file systems answer them with EINVAL); for tests.
void SetNoReplaceRenamesRefused(bool refused);
// Calls the hook, where one is set: the outputs call it at those moments.
void ReplaceStepReached(const std::string& path, ReplaceStep step);
