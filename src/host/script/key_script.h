// Key scripts of headless runs: whitespace-separated tokens, each a key, optionally timed by an
// `@wait:N` or `@poll:N` token before it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// When a script key reaches the keyboard buffer.
enum class KeyTiming : uint8_t {
  OnBlock,   // when the program blocks for a key with nothing in the buffer
  AfterMs,   // Amount ms of virtual time after the previous key was read
  AtPoll,    // at the Amount-th keyboard status check after the previous key was read
};

struct ScriptKey {
  uint8_t Character = 0;   // 0: an extended key, delivered as 00h and then Scan
  uint8_t Scan = 0;
  bool IsBreak = false;   // Ctrl-Break: sets the break flag, puts nothing in the buffer
  std::string Name;       // as the trace shows it: "y", "Space", "Ctrl-PgDn"
  KeyTiming Timing = KeyTiming::OnBlock;
  uint32_t Amount = 0;
};

enum class KeyScriptResult { Ok, Bad };

// The most a keys file may hold: a recording of a long session in the window is a small part of
// it, and a file that never ends (/dev/zero) is refused once it has given this much.
constexpr size_t KeyScriptFileLimit = size_t(1) << 20;

// Parses a whole script into keys. On a bad token gives KeyScriptResult::Bad and a one-line reason.
KeyScriptResult ParseKeyScript(const std::string& text, std::vector<ScriptKey>& keys, std::string& error);
// Reads a keys file whole: a regular file, a pipe or a terminal that ends within
// KeyScriptFileLimit bytes. On a directory, a file that cannot be read or one past the limit gives
// KeyScriptResult::Bad and what the file should have been.
KeyScriptResult ReadKeyScriptFile(const std::string& path, std::string& text, std::string& error);
// Drops the `#` comment lines of a keys file, leaving the tokens of the other lines.
std::string StripScriptComments(const std::string& fileText);
