// Key recording: one "[@wait:N | @poll:N] NAME" line per delivered key.
#include "host/script/key_record.h"

#include <cerrno>
#include <cinttypes>

#include "host/options/outputs.h"

// A null File is the off state: both Record functions then return at once, whether recording was
// never opened, failed to open or was closed after a write error.
KeyRecordingRecord KeyRecording;

void KeyRecordingReset() { KeyRecording = KeyRecordingRecord{}; }

bool KeyRecordingOpen(const std::string& path) {
  KeyRecording.File = OpenOutputFile(path);
  if (!KeyRecording.File) return false;
  KeyRecording.Path = path;
  std::fputs("# keys recorded by viewer; replay with --headless --keys-file=FILE\n", KeyRecording.File);
  std::fflush(KeyRecording.File);
  return true;
}

void KeyRecordingClose() {
  if (KeyRecording.File) std::fclose(KeyRecording.File);
  KeyRecording.File = nullptr;
}

// A recording that cannot be written is said once and written no more.
static void WriteLine(const char* timing, uint64_t amount, const std::string& name) {
  if (timing) std::fprintf(KeyRecording.File, "%s%" PRIu64 " %s\n", timing, amount, name.c_str());
  else std::fprintf(KeyRecording.File, "%s\n", name.c_str());
  // The flush pushes the buffered line out, so a write error appears with its own key. errno is
  // passed on before KeyRecordingClose, whose fclose could change it.
  if (std::fflush(KeyRecording.File) != 0) {
    OutputFailed("--record", KeyRecording.Path, errno);
    KeyRecordingClose();
  }
}

void RecordScriptKey(const ScriptKey& key, uint64_t nowMs) {
  if (!KeyRecording.File) return;
  const char* timing = key.Timing == KeyTiming::AfterMs  ? "@wait:"
                       : key.Timing == KeyTiming::AtPoll ? "@poll:"
                                                         : nullptr;
  WriteLine(timing, key.Amount, key.Name);
  // Script keys move this time too, so a typed key that follows one is measured from the right
  // read.
  KeyRecording.LastReadMs = nowMs;
}

void RecordTypedKey(const std::string& name, uint64_t typedMs, uint64_t nowMs) {
  if (!KeyRecording.File) return;
  // With the last read at 1000, a key typed at 1250 gives 250. One typed ahead at 900 gives 0,
  // where the unsigned subtraction would wrap.
  const uint64_t wait = typedMs > KeyRecording.LastReadMs ? typedMs - KeyRecording.LastReadMs : 0;
  // The cap is the largest count ParseCount accepts.
  WriteLine("@wait:", wait > 0xFFFFFFFFu ? 0xFFFFFFFFu : wait, name);
  KeyRecording.LastReadMs = nowMs;
}
