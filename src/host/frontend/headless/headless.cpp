// Headless front end. Script keys are handed to the keyboard one at a time: the next key is only
// considered once the program has read the previous one in full, so timings count from that read.
#include "host/frontend/headless/headless.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "host/common/break_signals.h"
#include "host/options/outputs.h"
#include "host/output/gif/gif_record.h"
#include "host/output/png/png_file.h"
#include "host/script/key_record.h"
#include "pc/clock.h"
#include "pc/keyboard.h"
#include "pc/screen.h"

HeadlessRecord Headless;

void HeadlessReset() { Headless = HeadlessRecord{}; }

// A trace that cannot be written is said once and written no more.
static void TraceLine(const char* line) {
  if (Headless.TraceFile) {
    std::fputs(line, Headless.TraceFile);
    std::fputc('\n', Headless.TraceFile);
    if (std::fflush(Headless.TraceFile) != 0) {   // line by line, so the trace survives any end
      OutputFailed("--trace", Headless.TracePath, errno);
      std::fclose(Headless.TraceFile);
      Headless.TraceFile = nullptr;
    }
  }
  if (Headless.TraceLines) Headless.TraceLines->emplace_back(line);
}

static void MarkKeyRead() {
  Headless.KeyInBuffer = false;
  Headless.SecondByteDue = false;
  Headless.LastReadMs = ClockNowMs();
  Headless.ChecksSinceRead = 0;
}

static void PressBreak() {
  TraceLine("key Break");
  KeyboardPressBreak();
  MarkKeyRead();   // the break is noticed at the very call that delivers it
}

// Puts the next script key into the keyboard (or presses Break for a Break key).
static void DeliverNextKey() {
  const size_t index = Headless.NextKey++;
  const ScriptKey& key = Headless.Script[index];
  if (key.IsBreak) {
    RecordScriptKey(key, ClockNowMs());
    PressBreak();
    return;
  }
  KeyboardPush(key.Character, key.Scan);
  Headless.KeyInBuffer = true;
  Headless.KeyInBufferIndex = index;
}

static bool ScriptUsedUp() { return Headless.NextKey >= Headless.Script.size(); }

static void OnStatusCheck(void*) {
  ClockAdvance(HeadlessStatusCheckMs);
  GifRecordWork(HeadlessStatusCheckMs);
  GifRecordLook(false);
  if (BreakSignalTake()) {
    PressBreak();
    return;
  }
  if (Headless.KeyInBuffer) return;
  ++Headless.ChecksSinceRead;
  if (ScriptUsedUp() || Headless.Script[Headless.NextKey].Timing == KeyTiming::OnBlock) {
    bool idle =
        ClockNowMs() >= Headless.LastReadMs + HeadlessIdleLimitMs || Headless.ChecksSinceRead >= HeadlessIdleChecks;
    if (Headless.IdleBreak && idle) PressBreak();
    return;
  }
  const ScriptKey& key = Headless.Script[Headless.NextKey];
  bool due = (key.Timing == KeyTiming::AfterMs && ClockNowMs() >= Headless.LastReadMs + key.Amount) ||
             (key.Timing == KeyTiming::AtPoll && Headless.ChecksSinceRead >= key.Amount);
  if (due) DeliverNextKey();
}

// A blocking read with an empty buffer: snapshot, then the next key. A timed key is delivered
// here too, since nothing else can happen while the program waits: a @wait key moves the clock
// to its due time, a @poll key arrives at once.
static void OnNeedKey(void*) {
  if (BreakSignalTake()) {
    PressBreak();
    return;
  }
  GifRecordLook(true);
  HeadlessSnapshot(SnapshotName(++Headless.Snapshots));
  if (Headless.KeyInBuffer) return;
  if (ScriptUsedUp()) {
    PressBreak();
    return;
  }
  const ScriptKey& key = Headless.Script[Headless.NextKey];
  if (key.Timing == KeyTiming::AfterMs) {
    uint64_t due = Headless.LastReadMs + key.Amount;
    uint64_t now = ClockNowMs();
    if (now < due) ClockAdvance(due - now);
    GifRecordWaited();
  }
  DeliverNextKey();
}

// The first byte of a key names it in the trace; an extended key is read in full with its second.
static void OnKeyTaken(void*, uint8_t) {
  if (!Headless.KeyInBuffer) return;
  if (Headless.SecondByteDue) {
    MarkKeyRead();
    return;
  }
  const ScriptKey& key = Headless.Script[Headless.KeyInBufferIndex];
  TraceLine(("key " + key.Name).c_str());
  RecordScriptKey(key, ClockNowMs());
  if (key.Character == 0) Headless.SecondByteDue = true;
  else MarkKeyRead();
}

static void OnTrace(void*, const char* line) { TraceLine(line); }

static void OnErrorOutput(void*, const char* text, size_t length) {
  if (Headless.ErrorText) {
    Headless.ErrorText->append(text, length);
    return;
  }
  std::fflush(stdout);
  while (length > 0) {
    ssize_t written = write(2, text, length);
    if (written <= 0) return;
    text += written;
    length -= size_t(written);
  }
}

FrontEnd HeadlessFrontEnd() {
  FrontEnd front;
  front.StatusCheck = OnStatusCheck;
  front.NeedKey = OnNeedKey;
  front.KeyTaken = OnKeyTaken;
  // Only where the trace goes somewhere: without it, the PC does not format its trace lines.
  if (Headless.TraceFile || Headless.TraceLines) front.Trace = OnTrace;
  front.ErrorOutput = OnErrorOutput;
  return front;
}

// reason: what errno cannot say (libpng could not be loaded), else empty.
static void SnapshotFailed(const std::string& path, const std::string& reason = std::string()) {
  Headless.SnapshotFailed = true;
  if (reason.empty()) OutputFailed("--snapshots", path, errno);
  else OutputFailed("--snapshots", path, reason);
}

static bool WriteTextRows(std::FILE* file, const std::vector<std::string>& rows) {
  for (const std::string& row : rows) {
    std::fwrite(row.data(), 1, row.size(), file);
    std::fputc('\n', file);
  }
  return std::fflush(file) == 0 && !std::ferror(file);
}

// The number in at least four digits, zeros in front ("0001"); made by hand, as a run that
// writes no snapshot still numbers its waits and a show-and-exit calls nothing of printf's.
std::string SnapshotName(int number) {
  std::string name;
  for (unsigned rest = unsigned(number < 0 ? 0 : number); rest > 0 || name.size() < 4; rest /= 10)
    name.insert(name.begin(), char('0' + rest % 10));
  return name;
}

// Each file is written under a temporary name and renamed when whole, so a failed write leaves
// no file under the snapshot's name.
void HeadlessSnapshot(const std::string& name) {
  if (Headless.SnapshotDir.empty()) return;
  const std::string base = Headless.SnapshotDir + "/" + name;
  const IndexedView screen = ViewIndexed(Headless.Shot);
  if (!WriteReplacing(base + ".png", [&](std::FILE* file) { return WritePng(file, screen) == PngResult::Ok; }))
    SnapshotFailed(base + ".png", PngLoadFailure());
  std::vector<std::string> rows;
  if (RenderText(rows) && !WriteReplacing(base + ".txt", [&](std::FILE* file) { return WriteTextRows(file, rows); }))
    SnapshotFailed(base + ".txt");
}

int RunHeadless(const PcConfig& config, const std::function<void()>& body, bool& flushed) {
  PcConfig headless = config;
  headless.Clock = ClockKind::Virtual;
  return RunOnPc(headless, HeadlessFrontEnd(), body, flushed);
}

int RunOnPc(const PcConfig& config, const FrontEnd& front, const std::function<void()>& body, bool& flushed) {
  PcReset(config, front);
  int code = -1;
  flushed = true;
  try {
    body();
  } catch (const PcExit& exit) {
    code = exit.Code;
    flushed = exit.Flushed;
  }
  HeadlessSnapshot("final");
  GifRecordFinish();
  return code;
}
