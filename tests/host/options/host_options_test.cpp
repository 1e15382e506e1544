// Host options: accepted values land in the configuration, bad ones are usage errors that say
// what the option accepts, and the program's arguments pass through unchanged.
#include <gtest/gtest.h>

#include "host/options/host_options.h"
#include "support/temp_dir.h"

namespace {

// What one call of ParseHostOptions leaves behind, kept together so that a test can check the
// result, the configuration, the settings and the error text of the same call. Result starts as
// UsageError, so an Ok seen by a test can only have come from the parser.
struct Parsed {
  HostOptionsResult Result = HostOptionsResult::UsageError;
  PcConfig Config;
  HostSettingsRecord Settings;
  std::string Error;
};

// Runs the parser as main would, with "viewer" put in front as argv[0], so a test lists just the
// arguments after the program's name. Each call starts from a fresh Parsed, and nothing set by one
// command line carries over to the next.
Parsed Parse(std::vector<std::string> args) {
  args.insert(args.begin(), "viewer");
  std::vector<const char*> argv;
  // The pointers borrow the strings in args, so the insert has to come before this loop: growing
  // the vector afterwards could move the strings and leave argv dangling. No null pointer ends the
  // list, so the count passed along is its only bound.
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  Parsed parsed;
  parsed.Result = ParseHostOptions(int(argv.size()), argv.data(), parsed.Config, parsed.Settings, parsed.Error);
  return parsed;
}

TEST(ParseHostOptions, DefaultsWithoutOptions) {
  Parsed p = Parse({});
  ASSERT_EQ(p.Result, HostOptionsResult::Ok);
  EXPECT_EQ(p.Config.Card, CardKind::Et4000);
  EXPECT_EQ(p.Config.VramKb, 1024u);
  EXPECT_EQ(p.Config.XmsKb, 4096u);
  EXPECT_EQ(p.Config.EmsKb, 4096u);
  EXPECT_EQ(p.Config.SwitchChar, '-');
  EXPECT_TRUE(p.Settings.ProgramArgs.empty());
  // Without program arguments the command line is the bare name, with no space after it.
  EXPECT_EQ(p.Config.CommandLine, "viewer");
}

TEST(ParseHostOptions, GoodValuesLandInTheConfiguration) {
  struct Case {
    const char* Arg;
    // A plain function pointer, so the lambdas in the table can capture nothing and judge by the
    // Parsed they are given.
    bool (*Check)(const Parsed&);
  };
  // Some rows sit on an edge: 65535 is the largest --xms taken, 0 and none mean the same, and 752
  // is 47 times 16, as --ems wants multiples of 16. The --keys row has three words but gives two
  // keys, because @wait:300 becomes the Amount of the Space that follows it.
  const Case cases[] = {
      {"--card=ati", [](const Parsed& p) { return p.Config.Card == CardKind::Ati; }},
      {"--card=everex-trident", [](const Parsed& p) { return p.Config.Card == CardKind::EverexTrident; }},
      {"--card=VGA", [](const Parsed& p) { return p.Config.Card == CardKind::Vga; }},
      {"--vram=512", [](const Parsed& p) { return p.Config.VramKb == 512; }},
      {"--xms=0", [](const Parsed& p) { return p.Config.XmsKb == 0; }},
      {"--xms=none", [](const Parsed& p) { return p.Config.XmsKb == 0; }},
      {"--xms=65535", [](const Parsed& p) { return p.Config.XmsKb == 65535; }},
      {"--ems=none", [](const Parsed& p) { return p.Config.EmsKb == 0; }},
      {"--ems=752", [](const Parsed& p) { return p.Config.EmsKb == 752; }},
      {"--switchar=/", [](const Parsed& p) { return p.Config.SwitchChar == '/'; }},
      {"--headless", [](const Parsed& p) { return p.Settings.Headless; }},
      {"--fullscreen", [](const Parsed& p) { return p.Settings.Fullscreen; }},
      {"--scale=3", [](const Parsed& p) { return p.Settings.Scale == 3; }},
      {"--help", [](const Parsed& p) { return p.Settings.Help; }},
      {"--version", [](const Parsed& p) { return p.Settings.Version && !p.Settings.Help; }},
      {"--desktop", [](const Parsed& p) { return p.Settings.Desktop; }},
      {"--aspect=square", [](const Parsed& p) { return p.Settings.SquarePixels; }},
      {"--aspect=4:3", [](const Parsed& p) { return !p.Settings.SquarePixels; }},
      {"--record=keys.txt", [](const Parsed& p) { return p.Settings.RecordFile == "keys.txt"; }},
      {"--snapshots=out/a", [](const Parsed& p) { return p.Settings.SnapshotDir == "out/a"; }},
      {"--trace=t.txt", [](const Parsed& p) { return p.Settings.TraceFile == "t.txt"; }},
      {"--keys=@wait:300 Space Esc",
       [](const Parsed& p) { return p.Settings.Keys.size() == 2 && p.Settings.Keys[0].Amount == 300; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Arg);
    Parsed p = Parse({c.Arg});
    // A refused value ends the whole test here, since the checks below mean nothing without a
    // parsed configuration; a failed check lets the remaining rows run.
    ASSERT_EQ(p.Result, HostOptionsResult::Ok) << p.Error;
    EXPECT_TRUE(c.Check(p));
    EXPECT_TRUE(p.Settings.ProgramArgs.empty());
  }
}

TEST(ParseHostOptions, BadValuesAreUsageErrorsSayingWhatIsAccepted) {
  struct Case {
    const char* Arg;
    // A part of the error text, looked up with find, so a row may give just the words that matter
    // to it.
    const char* Message;
  };
  // The numbers miss narrowly: 65536 is one past the --xms limit, 20 is no multiple of 16, and 0
  // is just under the --scale range. "--card=" has an empty value and "--card" has none, and the
  // two get different messages.
  const Case cases[] = {
      {"--nonsense", "viewer: unknown option --nonsense; see --help"},
      {"--nonsense=1", "viewer: unknown option --nonsense; see --help"},
      {"--card=foo", "viewer: bad value 'foo' for --card: expected one of et4000,"},
      {"--card=", "viewer: bad value '' for --card"},
      {"--card", "viewer: --card needs a value"},
      {"--vram=abc", "for --vram: expected 256, 512, 1024, 2048 or 4096"},
      {"--vram=1000", "for --vram: expected 256"},
      {"--xms=-1", "for --xms: expected a size in KB from 0 to 65535, or none"},
      {"--xms=65536", "for --xms"},
      {"--ems=20", "for --ems: expected a size in KB, a multiple of 16"},
      {"--ems=lots", "for --ems"},
      {"--switchar=ab", "for --switchar: expected one printable character"},
      {"--switchar= ", "for --switchar"},
      {"--scale=0", "for --scale: expected a whole number from 1 to 16"},
      {"--scale=2x", "for --scale"},
      {"--headless=yes", "viewer: --headless takes no value"},
      {"--keys=Space Foo", "for --keys: expected a key script: unknown key 'Foo'"},
      {"--keys-file=/nonexistent/keys", "for --keys-file: expected a readable file"},
      {"--snapshots=", "for --snapshots: expected a directory name"},
      {"--aspect=16:9", "for --aspect: expected 4:3 (the monitor's shape) or square"},
      {"--record=", "for --record: expected a file name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Arg);
    // The bad option stands after a good one and before -k. It must come before -k, because from
    // the first program argument on, even an unknown option is passed through instead of refused.
    Parsed p = Parse({"--card=ati", c.Arg, "-k"});
    EXPECT_EQ(p.Result, HostOptionsResult::UsageError);
    EXPECT_NE(p.Error.find(c.Message), std::string::npos) << p.Error;
    EXPECT_EQ(p.Error.find('\n'), std::string::npos);
  }
}

// A host option among the program's arguments goes to the program as written, and one line names
// the first such option; an unknown --word or a lone -- there is the program's and says nothing.
TEST(ParseHostOptions, TheFirstOtherArgumentAndAllAfterItGoToTheProgram) {
  // CommandLine is "viewer" and the Program words joined by single spaces; an empty Warning means
  // that none is expected.
  struct Case {
    std::vector<std::string> Args;
    std::vector<std::string> Program;
    const char* CommandLine;
    const char* Warning;
  };
  // In the first row --card=ati is taken by the host, -k ends the host's part, and --card=vga is
  // passed on with a warning. The second row passes on two host options, and the warning names
  // just --trace=t.txt. A lone "--" or "-" also ends the host's part and stays in the program's
  // arguments.
  const Case cases[] = {
      {{"--card=ati", "-k", "--card=vga", "a.gif"},
       {"-k", "--card=vga", "a.gif"},
       "viewer -k --card=vga a.gif",
       "viewer: warning: --card=vga comes after the program argument -k, so it goes to the program; host options "
       "come first"},
      {{"-w100", "--trace=t.txt", "--headless", "a.gif"},
       {"-w100", "--trace=t.txt", "--headless", "a.gif"},
       "viewer -w100 --trace=t.txt --headless a.gif",
       "viewer: warning: --trace=t.txt comes after the program argument -w100, so it goes to the program; host "
       "options come first"},
      {{"--trace=t", "--", "-k"}, {"--", "-k"}, "viewer -- -k", ""},
      {{"pics/a.gif", "--nonsense"}, {"pics/a.gif", "--nonsense"}, "viewer pics/a.gif --nonsense", ""},
      {{"-", "x"}, {"-", "x"}, "viewer - x", ""},
      {{"--help"}, {}, "viewer", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.CommandLine);
    Parsed p = Parse(c.Args);
    ASSERT_EQ(p.Result, HostOptionsResult::Ok) << p.Error;
    EXPECT_EQ(p.Settings.ProgramArgs, c.Program);
    EXPECT_EQ(p.Config.CommandLine, c.CommandLine);
    EXPECT_EQ(p.Settings.Warning, c.Warning);
  }
  // The later --card=vga must not reach the configuration as well as the program: the card stays
  // the one chosen before -k.
  EXPECT_EQ(Parse({"--card=ati", "-k", "--card=vga"}).Config.Card, CardKind::Ati);
}

TEST(ParseHostOptions, KeysFileSkipsCommentLines) {
  TempDir dir;
  // Four lines give two keys: the two # lines drop out, and the wait of 500 goes to the Esc after
  // it, not to the Enter before it.
  std::string path = dir.Write("keys.txt", "# open the first picture\nEnter\n# then quit\n@wait:500 Esc\n");
  Parsed p = Parse({"--keys-file=" + path});
  ASSERT_EQ(p.Result, HostOptionsResult::Ok) << p.Error;
  ASSERT_EQ(p.Settings.Keys.size(), 2u);
  EXPECT_EQ(p.Settings.Keys[0].Name, "Enter");
  EXPECT_EQ(p.Settings.Keys[1].Name, "Esc");
  EXPECT_EQ(p.Settings.Keys[1].Amount, 500u);
  // One unknown name makes the whole file a usage error, even after a good key.
  dir.Write("bad.txt", "Enter\nNoSuchKey\n");
  EXPECT_EQ(Parse({"--keys-file=" + dir.Path() + "/bad.txt"}).Result, HostOptionsResult::UsageError);
}

}   // namespace
