// Key script parsing: key names, printable characters with the scan codes of a US keyboard, and
// the timing prefixes.
#include "host/script/key_script.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "host/common/decimal.h"
#include "host/common/quoted.h"

// Name is matched without regard to case, and its spelling here becomes ScriptKey::Name.
struct NamedKey {
  const char* Name;
  uint8_t Character;
  uint8_t Scan;
};

// ParseKeyToken searches this table before it tries ParseControlLetter, so Ctrl-D is found here,
// with the same codes that function would compute.
static const NamedKey NamedKeys[] = {
    {"Space", 0x20, 0x39},  {"Enter", 0x0D, 0x1C},  {"Esc", 0x1B, 0x01},    {"Backspace", 0x08, 0x0E},
    {"Tab", 0x09, 0x0F},    {"Ctrl-D", 0x04, 0x20}, {"Up", 0, 0x48},        {"Down", 0, 0x50},
    {"Left", 0, 0x4B},      {"Right", 0, 0x4D},     {"Home", 0, 0x47},      {"End", 0, 0x4F},
    {"PgUp", 0, 0x49},      {"PgDn", 0, 0x51},      {"Ins", 0, 0x52},       {"Del", 0, 0x53},
    {"Ctrl-Home", 0, 0x77}, {"Ctrl-End", 0, 0x75},  {"Ctrl-PgUp", 0, 0x84}, {"Ctrl-PgDn", 0, 0x76},
    {"F1", 0, 0x3B},        {"F2", 0, 0x3C},        {"F3", 0, 0x3D},        {"F4", 0, 0x3E},
    {"F5", 0, 0x3F},        {"F6", 0, 0x40},        {"F7", 0, 0x41},        {"F8", 0, 0x42},
    {"F9", 0, 0x43},        {"F10", 0, 0x44},       {"F11", 0, 0x85},       {"F12", 0, 0x86},
};

// Scan codes of the US layout, by row: each character and its shifted form share a key.
static const struct {
  // Both strings of a row must have the same length: ScanOfCharacter stops at the end of Plain and
  // uses the same index in Shifted.
  const char* Plain;
  const char* Shifted;
  // Scan codes rise by one along the row, so the order of the characters matters: "e" is third in
  // the row starting at 10h and gets 12h.
  uint8_t FirstScan;
} KeyRows[] = {
    {"1234567890-=", "!@#$%^&*()_+", 0x02},
    {"qwertyuiop[]", "QWERTYUIOP{}", 0x10},
    {"asdfghjkl;'`", "ASDFGHJKL:\"~", 0x1E},
    {"\\zxcvbnm,./", "|ZXCVBNM<>?", 0x2B},
};

// Gives 0 for a character that is in none of the rows.
static uint8_t ScanOfCharacter(char c) {
  for (const auto& row : KeyRows) {
    for (int i = 0; row.Plain[i]; ++i)
      if (row.Plain[i] == c || row.Shifted[i] == c) return uint8_t(row.FirstScan + i);
  }
  return 0;
}

// Reads the N of "@wait:N" or "@poll:N": decimal digits only, at most 4294967295.
static bool ParseCount(const std::string& digits, uint32_t& value) { return ParseDecimal(digits, 0xFFFFFFFFu, value); }

// Ctrl with a letter: its control code (Ctrl-A 01h ... Ctrl-Z 1Ah) and the letter's scan code,
// as a keyboard in a window types them; a recording names them this way.
static bool ParseControlLetter(const std::string& token, ScriptKey& key) {
  // Six characters are the prefix and one letter, so longer names such as Ctrl-Home are not taken
  // here. The size test also comes first to keep token[5] in range.
  if (token.size() != 6 || strncasecmp(token.c_str(), "Ctrl-", 5) != 0) return false;
  const char letter = char(std::tolower(uint8_t(token[5])));
  if (letter < 'a' || letter > 'z') return false;
  // For Ctrl-C this gives 3, and the scan code is 2Eh, the fourth key of the row starting at 2Bh.
  key.Character = uint8_t(letter - 'a' + 1);
  key.Scan = ScanOfCharacter(letter);
  key.Name = std::string("Ctrl-") + char(std::toupper(uint8_t(letter)));
  return true;
}

// Tries a single character, then Break, the named keys and last Ctrl with a letter. When it
// returns false, key is unchanged. Timing and Amount are left alone in every case, since
// ParseTiming may already have set them.
static bool ParseKeyToken(const std::string& token, ScriptKey& key) {
  if (token.size() == 1) {
    unsigned char c = uint8_t(token[0]);
    // Only 21h to 7Eh pass. A space separates tokens and so can only be written by its name,
    // Space.
    if (c <= 0x20 || c >= 0x7F) return false;
    key.Character = c;
    key.Scan = ScanOfCharacter(char(c));
    key.Name = token;
    return true;
  }
  if (strcasecmp(token.c_str(), "Break") == 0) {
    key.IsBreak = true;
    key.Name = "Break";
    return true;
  }
  for (const auto& named : NamedKeys) {
    if (strcasecmp(token.c_str(), named.Name) == 0) {
      key.Character = named.Character;
      key.Scan = named.Scan;
      key.Name = named.Name;
      return true;
    }
  }
  return ParseControlLetter(token, key);
}

// Reads one "@wait:N" / "@poll:N" token into the timing of the key that follows.
static bool ParseTiming(const std::string& token, ScriptKey& key, std::string& error) {
  const std::string wait = "@wait:", poll = "@poll:";
  uint32_t amount = 0;
  // The prefix must match in lower case, and substr runs only after it has matched, so its start
  // is within the token. A wait of 0 is accepted, while a poll count of 0 falls through to the
  // error.
  if (token.compare(0, wait.size(), wait) == 0 && ParseCount(token.substr(wait.size()), amount)) {
    key.Timing = KeyTiming::AfterMs;
  } else if (token.compare(0, poll.size(), poll) == 0 && ParseCount(token.substr(poll.size()), amount) && amount > 0) {
    key.Timing = KeyTiming::AtPoll;
  } else {
    error = "bad timing " + Quoted(token) + " (use @wait:MS or @poll:COUNT, COUNT from 1)";
    return false;
  }
  key.Amount = amount;
  return true;
}

// On Bad, keys still holds the keys parsed before the faulty token, so callers must go by the
// result and not by whether keys is empty.
KeyScriptResult ParseKeyScript(const std::string& text, std::vector<ScriptKey>& keys, std::string& error) {
  keys.clear();
  std::istringstream tokens(text);
  std::string token;
  // Collects one key across up to two tokens: ParseTiming fills in its timing, then ParseKeyToken
  // the key itself. The timed flag records that a timing is waiting for its key.
  ScriptKey next;
  bool timed = false;
  while (tokens >> token) {
    // A lone "@" is the key of that character, not a timing.
    if (token.size() > 1 && token[0] == '@') {
      if (timed) {
        error = "two timings before one key at " + Quoted(token);
        return KeyScriptResult::Bad;
      }
      if (!ParseTiming(token, next, error)) return KeyScriptResult::Bad;
      timed = true;
      continue;
    }
    if (!ParseKeyToken(token, next)) {
      error = "unknown key " + Quoted(token);
      return KeyScriptResult::Bad;
    }
    keys.push_back(next);
    // Starting afresh keeps a timing or a Break from reaching the next key: in "@wait:250 y n", y
    // waits 250 ms and n is back to OnBlock.
    next = ScriptKey{};
    timed = false;
  }
  if (timed) {
    error = "a timing at the end of the script has no key after it";
    return KeyScriptResult::Bad;
  }
  return KeyScriptResult::Ok;
}

// Reads until the end or until more than the limit came; false with errno on a failed read.
static bool ReadBounded(int file, std::string& text) {
  char buffer[65536];
  // At exactly the limit one more read is needed to tell a file that ends there from a longer one.
  // Text can therefore pass the limit by up to one buffer, which ReadKeyScriptFile checks for.
  while (text.size() <= KeyScriptFileLimit) {
    const ssize_t got = read(file, buffer, sizeof buffer);
    if (got == 0) return true;
    // A signal interrupted the read before any data came, so it is tried again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    text.append(buffer, size_t(got));
  }
  return true;
}

static KeyScriptResult Refused(std::string& error, const std::string& why) {
  error = why;
  return KeyScriptResult::Bad;
}

KeyScriptResult ReadKeyScriptFile(const std::string& path, std::string& text, std::string& error) {
  text.clear();
  const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0)
    return Refused(error, std::string("a readable file; this one cannot be opened (") + std::strerror(errno) + ")");
  struct stat info;
  // Opening a directory read-only succeeds, so it has to be recognised here to get its own
  // message.
  const bool directory = fstat(file, &info) == 0 && S_ISDIR(info.st_mode);
  const bool readToEnd = !directory && ReadBounded(file, text);
  // Saved at once because close may overwrite errno before the message is built.
  const int readError = errno;
  close(file);
  if (directory) return Refused(error, "a readable file; this one is a directory");
  if (!readToEnd)
    return Refused(error, std::string("a readable file; reading this one failed (") + std::strerror(readError) + ")");
  if (text.size() > KeyScriptFileLimit) {
    text.clear();
    return Refused(error, "a key script of at most " + std::to_string(KeyScriptFileLimit) +
                              " bytes; this file holds more, or never ends");
  }
  return KeyScriptResult::Ok;
}

// A "#" counts as a comment only as the first character of a line after blanks. In "@wait:5 #" it
// stays and is parsed as a key.
std::string StripScriptComments(const std::string& fileText) {
  std::istringstream lines(fileText);
  std::string line, kept;
  while (std::getline(lines, line)) {
    size_t first = line.find_first_not_of(" \t\r");
    if (first != std::string::npos && line[first] == '#') continue;
    kept += line;
    // getline removes the newline; without it the last token of one line would join the first of
    // the next.
    kept += '\n';
  }
  return kept;
}
