// --record: the keys a run delivered to the program, written as a key script that a headless run
// can replay with --keys-file. Each line is one key, flushed at once so the file survives any end.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "host/script/key_script.h"

struct KeyRecordingRecord {
  std::FILE* File = nullptr;   // null: nothing is recorded
  std::string Path;
  uint64_t LastReadMs = 0;   // when the previous recorded key was read, for the next @wait
};
extern KeyRecordingRecord KeyRecording;

void KeyRecordingReset();
// Opens FILE for writing and writes its comment header; false when it cannot be made.
bool KeyRecordingOpen(const std::string& path);
void KeyRecordingClose();
// A script key, read at nowMs: written with the timing the script gave it.
void RecordScriptKey(const ScriptKey& key, uint64_t nowMs);
// A key from the keyboard (or a Break), typed at typedMs and read at nowMs: written with the
// @wait from the previous key's read to its typing, so a replay types it at the same moment.
void RecordTypedKey(const std::string& name, uint64_t typedMs, uint64_t nowMs);
