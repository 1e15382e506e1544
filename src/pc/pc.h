// The one emulated PC: how it is configured, reset, connected to a front end, and how it ends a program.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class CardKind : uint8_t {
  Et4000,
  Ati,
  Et3000,
  Trident,
  Everex,
  EverexTrident,
  Video7,
  Cirrus,
  Paradise,
  Chips,
  AheadA,
  AheadB,
  Oak,
  Vga,
};

enum class ClockKind : uint8_t { Virtual, Real };

struct PcConfig {
  CardKind Card = CardKind::Et4000;
  uint32_t VramKb = 1024;
  uint32_t XmsKb = 4096;   // 0: no XMS driver
  uint32_t EmsKb = 4096;   // 0: no EMS manager
  char SwitchChar = '-';
  ClockKind Clock = ClockKind::Virtual;
  std::string StartDir;      // host directory that is current at power-on; empty: the process's own
  std::string CommandLine;   // what the user typed, shown on the power-on prompt line
};

// What the PC asks of the front end that owns it. Every pointer may be null.
struct FrontEnd {
  void* Context = nullptr;
  // Before each keyboard status check (DOS 0Bh); the front end may add keys.
  void (*StatusCheck)(void* context) = nullptr;
  // A blocking key read found the buffer empty: add a key or press Break. May move the clock.
  void (*NeedKey)(void* context) = nullptr;
  // The program has just read one byte of a key (an extended key gives 00h, then its scan code).
  void (*KeyTaken)(void* context, uint8_t byte) = nullptr;
  // One trace event, without the line end.
  void (*Trace)(void* context, const char* line) = nullptr;
  // A wait on the real clock that ends at untilMs: the front end may sleep until then, returning
  // early at an event (a window keeps drawing and taking events during a long slide-show delay).
  // Called again while the wait goes on; without it the clock sleeps in short steps.
  void (*Idle)(void* context, uint64_t untilMs) = nullptr;
  // Bytes the program writes to standard error.
  void (*ErrorOutput)(void* context, const char* text, size_t length) = nullptr;
};

// Unwinds the program when it terminates (DOS 4Ch) or is ended by the break hook.
struct PcExit {
  int Code = 0;
  bool Flushed = true;   // false for the break end: output not flushed
};

struct PcRecord {
  PcConfig Config;
  FrontEnd Front;
  bool Ended = false;
  int ExitCode = -1;
};
extern PcRecord Pc;

// Builds the PC afresh: memory, ports, clock, keyboard, DOS, EMS, XMS, card and BIOS.
void PcReset(const PcConfig& config, const FrontEnd& front = FrontEnd{});

// The host file a DOS path leads to for the PC's DOS as it is now (its current directory, the
// aliases its searches gave): false when none.
bool PcHostPathOf(const char* dosPath, std::string& hostPath);
// The same for a path that counts from dosBase (a directory in DOS form, "C:\PICS") instead of
// the current directory.
bool PcHostPathFrom(const char* dosBase, const char* dosPath, std::string& hostPath);
// The host paths of the entries a search of dosDirectory for pattern lists, aliases included.
void PcHostMatches(const char* dosDirectory, const char* pattern, std::vector<std::string>& hostPaths);

// Writes one trace line (printf format) to the front end.
void PcTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Card names as the host spells them, in the order the host lists them: the --card values, its
// usage error, its help and the manuals all come from this table.
struct CardNameEntry {
  CardKind Kind;
  const char* Name;
};
inline constexpr CardNameEntry CardNames[] = {
    {CardKind::Et4000, "et4000"},   {CardKind::Ati, "ati"},        {CardKind::Et3000, "et3000"},
    {CardKind::Trident, "trident"}, {CardKind::Everex, "everex"},  {CardKind::EverexTrident, "everex-trident"},
    {CardKind::Video7, "video7"},   {CardKind::Cirrus, "cirrus"},  {CardKind::Paradise, "paradise"},
    {CardKind::Chips, "chips"},     {CardKind::AheadA, "ahead-a"}, {CardKind::AheadB, "ahead-b"},
    {CardKind::Oak, "oak"},         {CardKind::Vga, "vga"},
};

// "et4000", "ati", ... "vga"; "?" for a kind the table does not name.
const char* CardName(CardKind kind);
bool CardFromName(const char* name, CardKind& kind);
