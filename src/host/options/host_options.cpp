// Host option parsing: a table of option names with a handler each; the handlers check the value
// and say what the option accepts when it is wrong.
#include "host/options/host_options.h"

#include <cctype>
#include <cstring>
#include <iterator>

#include "host/common/decimal.h"
#include "host/common/quoted.h"
#include "host/options/key_help.h"
#include "host/output/gif/gif_record.h"

// Turns the leading "--" arguments of the command line into the PC's configuration and a settings
// record. Parsing walks the arguments in order, looks each name up in one table and calls the
// handler found there; the handler stores the value, or leaves a phrase saying what it accepts,
// from which the caller builds the message. The first argument that is no host option ends the
// walk, and the rest becomes the program's arguments. Parsing fills the record it is given without
// clearing it first, so a caller that parses more than once resets it in between.
HostSettingsRecord HostSettings;

// Assigning a fresh record brings back the defaults written in the struct. This matters for a
// second run in one process, because switches such as --headless have a handler that sets them to
// true and none that clears them.
void HostSettingsReset() { HostSettings = HostSettingsRecord{}; }

// Bundles what a handler may write to. The members are references, so a stored value lands
// directly in the caller's objects and the context must not outlive them.
struct OptionContext {
  PcConfig& Config;
  HostSettingsRecord& Settings;
  std::string& Error;   // what the option accepts, when the value is bad
};

// The card names as a usage error lists them: "et4000, ati, ..., vga".
static std::string CardChoices() {
  std::string list;
  // The separator goes in front of a name, and the list is empty only before the first one, so no
  // comma is left at the end.
  for (const CardNameEntry& card : CardNames) list += std::string(list.empty() ? "" : ", ") + card.Name;
  return list;
}

// The --card entry of the help: every card name, the default and plain VGA marked, wrapped under
// the entry's description column.
static std::string CardHelp() {
  // The indent of 21 equals the length of "  --card=NAME" (13) plus its 8 blanks, so wrapped names
  // line up with the description. If the option's label changes width, the indent has to change
  // with it.
  constexpr size_t HelpWidth = 95;
  const std::string indent(21, ' ');
  std::string text = "  --card=NAME        SuperVGA card:";
  // Offset in text where the current line begins; text.size() - lineStart is therefore the length
  // of that line so far.
  size_t lineStart = 0;
  for (const CardNameEntry& card : CardNames) {
    std::string word = card.Name;
    // The default is read from a freshly made PcConfig, so the mark follows the configuration when
    // its default card changes. A card that is both the default and plain VGA gets both marks.
    if (card.Kind == PcConfig{}.Card) word += " (default)";
    if (card.Kind == CardKind::Vga) word += " (plain VGA)";
    // The address comparison finds the last entry of the table, the one that takes no comma. The
    // comma is added before the width check, so it counts towards the line's length.
    if (&card != &CardNames[std::size(CardNames) - 1]) word += ",";
    // The 1 stands for the blank before the word. The opening text is 35 characters long, so a
    // word of 59 still fits on that line (35 + 1 + 59 = 95) and one of 60 moves to the next.
    if (text.size() - lineStart + 1 + word.size() > HelpWidth) {
      // The newline will sit at offset text.size(), so the new line starts one past it. This must
      // be computed before the append changes the size.
      lineStart = text.size() + 1;
      text += "\n" + indent + word;
    } else {
      text += " " + word;
    }
  }
  return text + "\n";
}

static bool SetCard(OptionContext& o, const std::string& value) {
  std::string lower;
  // The cast keeps bytes above 0x7F from reaching tolower as negative values, for which its
  // behaviour is undefined. Lowering the name first lets "ET4000" find the entry "et4000".
  for (char c : value) lower += char(std::tolower(uint8_t(c)));
  if (CardFromName(lower.c_str(), o.Config.Card)) return true;
  o.Error = "one of " + CardChoices();
  return false;
}

static bool SetVram(OptionContext& o, const std::string& value) {
  uint32_t kb = 0;
  // The number is parsed into a local and copied only after it matches one of the five sizes, so a
  // refused value leaves the configuration as it was.
  if (ParseDecimal(value, 4096, kb) && (kb == 256 || kb == 512 || kb == 1024 || kb == 2048 || kb == 4096)) {
    o.Config.VramKb = kb;
    return true;
  }
  o.Error = "256, 512, 1024, 2048 or 4096 (KB)";
  return false;
}

static bool SetXms(OptionContext& o, const std::string& value) {
  uint32_t kb = 0;
  // For "none" the parse is skipped and kb keeps its 0, so "none" and "0" store the same size, the
  // one that means no driver.
  if (value == "none" || ParseDecimal(value, 65535, kb)) {
    o.Config.XmsKb = kb;
    return true;
  }
  o.Error = "a size in KB from 0 to 65535, or none (0 and none: no XMS driver)";
  return false;
}

static bool SetEms(OptionContext& o, const std::string& value) {
  uint32_t kb = 0;
  // Expanded memory is handed out in pages of 16 KB, so a size has to divide evenly: 1024 passes,
  // while 1000 leaves a remainder of 8 and is refused.
  if (value == "none" || (ParseDecimal(value, 32768, kb) && kb % 16 == 0)) {
    o.Config.EmsKb = kb;
    return true;
  }
  o.Error = "a size in KB, a multiple of 16 from 0 to 32768, or none (0 and none: no EMS manager)";
  return false;
}

static bool SetSwitchChar(OptionContext& o, const std::string& value) {
  // The size check comes first, so an empty value is refused before value[0] is looked at. isgraph
  // also leaves out the blank, and the cast keeps its argument in the range it is defined for.
  if (value.size() == 1 && std::isgraph(uint8_t(value[0]))) {
    o.Config.SwitchChar = value[0];
    return true;
  }
  o.Error = "one printable character, such as - or /";
  return false;
}

static bool SetKeys(OptionContext& o, const std::string& value) {
  std::string reason;
  if (ParseKeyScript(value, o.Settings.Keys, reason) != KeyScriptResult::Ok) {
    o.Error = "a key script: " + reason;
    return false;
  }
  // The text is kept only after the script has parsed, so KeysText does not hold a script that was
  // refused.
  o.Settings.KeysText = value;
  return true;
}

static bool SetKeysFile(OptionContext& o, const std::string& value) {
  std::string text;
  // When the file cannot be read, the reader's own reason goes into o.Error and ends up after
  // "expected" in the message.
  if (ReadKeyScriptFile(value, text, o.Error) != KeyScriptResult::Ok) return false;
  o.Settings.KeysFile = value;
  // With its comments stripped, the file's text takes the same path as --keys, so both options
  // follow one grammar and KeysText receives the stripped script.
  return SetKeys(o, StripScriptComments(text));
}

// Shared by the options that name a file or directory. An empty value, as in "--trace=", is
// refused because an empty field means that the output was not asked for; what is the phrase for
// the message.
static bool SetText(std::string& field, OptionContext& o, const std::string& value, const char* what) {
  if (!value.empty()) {
    field = value;
    return true;
  }
  o.Error = what;
  return false;
}

static bool SetSnapshots(OptionContext& o, const std::string& value) {
  return SetText(o.Settings.SnapshotDir, o, value, "a directory name");
}

static bool SetTrace(OptionContext& o, const std::string& value) {
  return SetText(o.Settings.TraceFile, o, value, "a file name");
}

static bool SetScale(OptionContext& o, const std::string& value) {
  uint32_t scale = 0;
  // 0 is refused here because a Scale of 0 in the settings already means "fit the desktop", which
  // is chosen by leaving the option out.
  if (ParseDecimal(value, 16, scale) && scale >= 1) {
    o.Settings.Scale = int(scale);
    return true;
  }
  o.Error = "a whole number from 1 to 16";
  return false;
}

static bool SetRecord(OptionContext& o, const std::string& value) {
  return SetText(o.Settings.RecordFile, o, value, "a file name");
}

static bool SetGif(OptionContext& o, const std::string& value) {
  return SetText(o.Settings.GifFile, o, value, "a file name");
}

// WxH, each side from 1 to the largest a frame may have.
static bool SetGifSize(OptionContext& o, const std::string& value) {
  const size_t x = value.find('x');
  uint32_t width = 0, height = 0;
  // "640x480" splits at index 3 into "640" and "480". The separator is a lower-case x, so
  // "640X480" is refused. Both sides go into locals first, so a bad height does not leave a new
  // width behind in the settings, where 0 stands for a size taken from the run's modes.
  if (x != std::string::npos && ParseDecimal(value.substr(0, x), GifLargestSide, width) &&
      ParseDecimal(value.substr(x + 1), GifLargestSide, height) && width > 0 && height > 0) {
    o.Settings.GifWidth = int(width);
    o.Settings.GifHeight = int(height);
    return true;
  }
  o.Error = "WIDTHxHEIGHT, each from 1 to 4096, such as 640x480";
  return false;
}

static bool SetAspect(OptionContext& o, const std::string& value) {
  if (value == "4:3" || value == "square") {
    // Both accepted words write the flag, so a later --aspect=4:3 undoes an earlier
    // --aspect=square.
    o.Settings.SquarePixels = value == "square";
    return true;
  }
  o.Error = "4:3 (the monitor's shape) or square (square mode pixels)";
  return false;
}

// The switches ignore their value argument, which is there because the table needs one signature
// for all handlers. The assignment yields true, which is also the handler's report of success.
static bool SetHelp(OptionContext& o, const std::string&) { return o.Settings.Help = true; }
static bool SetVersion(OptionContext& o, const std::string&) { return o.Settings.Version = true; }
static bool SetDesktop(OptionContext& o, const std::string&) { return o.Settings.Desktop = true; }
static bool SetHeadless(OptionContext& o, const std::string&) { return o.Settings.Headless = true; }
static bool SetFullscreen(OptionContext& o, const std::string&) { return o.Settings.Fullscreen = true; }
static bool SetNoMessageBox(OptionContext& o, const std::string&) { return o.Settings.NoMessageBox = true; }

// Names are stored without the leading dashes and are compared whole, so "gif" does not catch
// "gif-size" and the order of rows has no effect. A new option needs a row here, a handler and its
// lines in the help text.
static const struct {
  const char* Name;
  bool TakesValue;
  bool (*Apply)(OptionContext&, const std::string&);
} Options[] = {
    // clang-format off
    {"card", true, SetCard},     {"vram", true, SetVram},           {"xms", true, SetXms},
    {"ems", true, SetEms},       {"switchar", true, SetSwitchChar}, {"headless", false, SetHeadless},
    {"keys", true, SetKeys},     {"keys-file", true, SetKeysFile},  {"snapshots", true, SetSnapshots},
    {"trace", true, SetTrace},   {"scale", true, SetScale},         {"fullscreen", false, SetFullscreen},
    {"aspect", true, SetAspect}, {"record", true, SetRecord},       {"help", false, SetHelp},
    {"gif", true, SetGif},       {"gif-size", true, SetGifSize},
    {"no-message-box", false, SetNoMessageBox}, {"version", false, SetVersion},
    {"desktop", false, SetDesktop},
    // clang-format on
};

// Applies one "--name" or "--name=value" argument; false with the message on a usage error.
static bool ApplyHostOption(const std::string& arg, OptionContext& o, std::string& message) {
  // The first equals sign splits the argument, and later ones belong to the value. In
  // "--card=et4000" it is at index 6, so the name is the 6 - 2 = 4 characters from index 2,
  // "card", and the value starts at index 7.
  size_t equals = arg.find('=');
  std::string name = arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
  bool hasValue = equals != std::string::npos;
  std::string value = hasValue ? arg.substr(equals + 1) : "";
  for (const auto& option : Options) {
    if (name != option.Name) continue;
    // What counts is whether an equals sign was given, not whether text follows it. "--trace"
    // stops here, while "--trace=" goes on with an empty value that its handler refuses;
    // "--headless=" is refused just below.
    if (option.TakesValue && !hasValue) {
      message = "viewer: --" + name + " needs a value (--" + name + "=...); see --help";
      return false;
    }
    if (!option.TakesValue && hasValue) {
      message = "viewer: --" + name + " takes no value";
      return false;
    }
    if (option.Apply(o, value)) return true;
    // The handler has filled o.Error by now, which gives endings such as "for --scale: expected a
    // whole number from 1 to 16".
    message = "viewer: bad value " + Quoted(value) + " for --" + name + ": expected " + o.Error;
    return false;
  }
  message = "viewer: unknown option --" + QuotedWhenNeeded(name) + "; see --help";
  return false;
}

// A host option is "--" followed by at least one character; "--" alone belongs to the program.
static bool IsHostOption(const char* arg) { return std::strncmp(arg, "--", 2) == 0 && arg[2] != '\0'; }

// The name of "--name" or "--name=value".
static std::string OptionName(const std::string& arg) { return arg.substr(2, arg.find('=') - 2); }

static bool IsKnownHostOption(const std::string& arg) {
  // This test must come before OptionName, whose substr(2) throws for an argument shorter than two
  // characters, such as "-".
  if (!IsHostOption(arg.c_str())) return false;
  for (const auto& option : Options)
    if (OptionName(arg) == option.Name) return true;
  return false;
}

// A host option among the program's arguments goes to the program as written; one line says so,
// naming the first such option.
static std::string LateOptionWarning(const std::vector<std::string>& programArgs) {
  // The first argument is skipped by its address, since it is the one that ended the host options.
  // For "viewer a.gif --headless" the warning names --headless and a.gif. With no arguments the
  // loop body does not run, so front() is not called on an empty list.
  for (const std::string& arg : programArgs)
    if (&arg != &programArgs.front() && IsKnownHostOption(arg))
      return "viewer: warning: " + arg + " comes after the program argument " + programArgs.front() +
             ", so it goes to the program; host options come first";
  return "";
}

HostOptionsResult ParseHostOptions(int argc, const char* const* argv, PcConfig& config, HostSettingsRecord& settings,
                                   std::string& error) {
  std::string accepts;
  OptionContext context{config, settings, accepts};
  int i = 1;
  // Starts at 1 to pass over the program's name. Options take effect in the order given, and the
  // first bad one ends the parse with the earlier ones already stored.
  for (; i < argc && IsHostOption(argv[i]); ++i) {
    if (!ApplyHostOption(argv[i], context, error)) return HostOptionsResult::UsageError;
  }
  // i is at the first argument that is no host option, or at argc, which gives an empty list. A
  // lone "--" stops the loop and stays in the list as the program's first argument.
  settings.ProgramArgs.assign(argv + i, argv + argc);
  settings.Warning = LateOptionWarning(settings.ProgramArgs);
  // The PC gets the arguments as one line joined by single blanks, for example "viewer -k a.gif".
  // Host options do not appear in it.
  config.CommandLine = "viewer";
  for (const std::string& arg : settings.ProgramArgs) config.CommandLine += " " + arg;
  return HostOptionsResult::Ok;
}

std::string HostHelpText() {
  // The card entry and the key tables are generated and spliced in between the literal parts. The
  // limits and defaults of the other options are typed out here, so they have to be changed
  // together with the handlers and the configuration.
  return R"(usage: viewer [HOST OPTIONS] [PROGRAM ARGUMENTS]

Host options come first; the first other argument and everything after it go to the program.
)" + CardHelp() +
         R"(  --vram=KB          video memory: 256, 512, 1024 (default), 2048 or 4096
  --xms=KB           free extended memory, default 4096; 0 or none: no XMS driver
  --ems=KB           free expanded memory in 16 KB pages, default 4096; 0 or none: no EMS
  --switchar=C       the DOS switch character that opens a program option (default -)
  --headless         no window: virtual clock, keys from the key script only
  --keys=SCRIPT      key script, e.g. --keys="Space @wait:3000 Space y Esc"
  --keys-file=FILE   key script from a file; lines starting with # are comments
  --snapshots=DIR    write DIR/0001.png ... at each wait for a key, DIR/final.png at the end
                     (and .txt files with the characters in a text mode)
  --trace=FILE       write the run's events (modes, files, memory, keys, exit) to FILE
  --scale=N          window scale 1-16 (default: the largest whole scale that fits the
                     desktop; smaller than 1 when even that does not fit)
  --fullscreen       full screen, the picture as large as its shape fits, centred on black
                     (Alt+Enter toggles it in the window)
  --aspect=4:3       show every mode at the 4:3 shape of its monitor (default); --aspect=square
                     shows mode pixels square. Snapshots keep the mode's own size.
  --record=FILE      write the keys a run in the window delivered as a key script with @wait
                     timings, to replay with --headless --keys-file=FILE
  --gif=FILE         record the whole run as an animated GIF: one frame per screen shown, as
                     long as it stayed (virtual time headless, real time in a window)
  --gif-size=WxH     the frames' size (default 640x480 when every mode of the run fits it,
                     else the largest mode's size at 4:3); screens are scaled to it
  --no-message-box   a run in the window that ends with an error message leaves it on standard
                     error alone (otherwise, when that is not a terminal, a message box shows it)
  --desktop          as the desktop entry starts it: without picture names in a folder without
                     GIF files, list the pictures folder (XDG_PICTURES_DIR, else ~/Pictures)
  --help             this text
  --version          the viewer's version
Without --headless the viewer opens a window when a display can be opened: a real clock, the
script's keys first, then the keyboard. Closing the window, Ctrl-Break (Ctrl+Pause or Ctrl+C),
SIGINT, SIGTERM and SIGHUP all press Ctrl-Break. Otherwise the run is headless: the clock is
virtual, so waits take no real time. A display that is named (DISPLAY, WAYLAND_DISPLAY) but
cannot be opened is said in one line before the run goes on headless. In the window PrtSc
saves the screen at the mode's size, Shift+PrtSc the window as shown, as PNG files in the
--snapshots folder or the pictures folder (viewer-YYYYMMDD-HHMMSS.png). Ctrl+F5 and Ctrl+Shift+F5
do the same, for desktops that keep PrtSc for themselves.

Key script tokens: a printable character (y N + 1), or a name: Space Enter Esc Backspace Tab
Up Down Left Right Home End PgUp PgDn Ins Del Ctrl-Home Ctrl-End Ctrl-PgUp Ctrl-PgDn F1..F12
Ctrl-A..Ctrl-Z Break. A key arrives when the program waits for one; "@wait:MS" before a key
delivers it MS virtual milliseconds after the previous key was read, "@poll:N" at the N-th
keyboard check after it. When the script is used up, the host presses Ctrl-Break at the next
wait for a key (or, for a program that never waits, an hour of virtual time or 100000 keyboard
checks after the last key, whichever comes first).

Program: viewer [options] [pictures.gif ...]
Without picture names it lists the GIF files found and lets you pick them. Options (letters in
either case; an option's value may follow it directly or as the next argument):
  -d DIR;DIR...  directories to list pictures from (default: the current one)
  -v MODE        fixed display mode: g 640x350x16, m 640x480x16, l 320x200x256, r 640x400x256,
                 s 640x480x256, t 800x600x256, x 1024x768x256; 1: by picture size, one larger
  -b N, -b d     background: palette entry N, or d for the darkest colour
  -m e, -m x     keep decoded pictures in expanded (e) or extended (x, default) memory
  -k             slide show;   -w N   slide-show delay in hundredths of a second
  -r             quit after the last picture and bring the text screen back
  -e             quit after the last picture and leave it on the screen

)" + KeyHelpText();
}
