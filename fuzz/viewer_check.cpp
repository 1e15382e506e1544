// The whole-program check. After every run: the program ended through its own exits with 0 or 2,
// no file is open, no EMS or XMS block is held, and unless the run ended under -e leaving the
// picture, text mode 3 is set and the text screen of power-on is back (blank after a mode the
// card cannot set, where the exit does not restore it).
#include "viewer_check.h"

#include <sstream>
#include <vector>

#include "host/frontend/headless/headless.h"
#include "host/script/key_script.h"
#include "pc/dos.h"
#include "pc/ems_manager.h"
#include "pc/pc.h"
#include "pc/screen.h"
#include "pc/test_hooks.h"
#include "pc/xms_manager.h"
#include "scratch.h"
#include "shell/startup.h"

namespace {

const char* const ModeOptions[8] = {"", "-v1", "-vg", "-vm", "-vl", "-vr", "-vt", "-vx"};

struct Ending {
  const char* Options;
  bool Show;               // a slide show never blocks: its keys come at status checks
  const char* ScriptEnd;   // keys after the chosen script
  bool MayKeepGraphics;
};
const Ending Endings[8] = {
    {"", false, "", false},
    {"-r", false, "", false},
    {"-e", false, "", true},
    {"-k -w0 -r", true, "", false},
    {"-k -w100", true, " @wait:450 Break", false},   // a show without an end: a timed Break ends it
    {"-bd", false, "", false},
    {"-b5 -r", false, "", false},
    {"-k -w0 -e", true, "", true},
};

const char* const Scripts[16] = {
    "",          "Space", "Space Space", "+",       "-",       "z Space", "S Space", "I Space",
    "Backspace", "A +",   "1 Space",     "D Space", "R Space", "X",       "U Space", "Space Esc",
};

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

std::string Hex(unsigned value) {
  const char* digits = "0123456789ABCDEF";
  return std::string{digits[value >> 4 & 15], digits[value & 15]};
}

}   // namespace

bool ChooseViewerRun(const uint8_t* data, size_t size, ViewerRunChoice& choice) {
  if (size < 2) return false;
  const uint8_t run = data[0], keys = data[1];
  const Ending& ending = Endings[run >> 5];
  choice.Card = run & 1 ? "ati" : "et4000";
  choice.Arguments =
      std::string(run & 2 ? "-me " : "") + ModeOptions[run >> 2 & 7] + " " + ending.Options + " PIC.GIF PIC.GIF";
  std::vector<std::string> tokens = Words(Scripts[keys & 15]);
  const int poll = keys >> 4;
  if (tokens.empty() && poll) tokens.push_back("Break");
  std::string script;
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (i == 0 && poll) script += "@poll:" + std::to_string(poll) + " ";
    else if (ending.Show) script += "@poll:4 ";
    script += tokens[i] + (i + 1 < tokens.size() ? " " : "");
  }
  choice.Keys = script + ending.ScriptEnd;
  choice.MayKeepGraphics = ending.MayKeepGraphics;
  return true;
}

std::string CheckViewerInput(const uint8_t* data, size_t size) {
  ViewerRunChoice choice;
  if (!ChooseViewerRun(data, size, choice)) return "";
  if (!WriteScratchPicture(data + 2, size - 2)) return "the picture could not be written";
  HeadlessReset();
  std::string error;
  if (ParseKeyScript(choice.Keys, Headless.Script, error) != KeyScriptResult::Ok) return "key script: " + error;
  std::string errors;
  Headless.ErrorText = &errors;

  PcConfig config;
  CardFromName(choice.Card.c_str(), config.Card);
  config.StartDir = ScratchDir();
  std::vector<std::string> args = Words("VIEWER " + choice.Arguments);
  config.CommandLine = "viewer " + choice.Arguments;
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<std::string> powerOn, atEnd;
  bool flushed = true;
  const int code = RunHeadless(
      config,
      [&] {
        RenderText(powerOn);
        ProgramMain(int(args.size()), argv.data());
      },
      flushed);
  Headless.ErrorText = nullptr;

  const std::string run =
      "card " + choice.Card + ", arguments \"" + choice.Arguments + "\", keys \"" + choice.Keys + "\": ";
  if (code != 0 && code != 2)
    return run + (code == -1 ? std::string("the program returned") : "exit code " + std::to_string(code));
  if (code == 2 && errors.empty()) return run + "exit code 2 without a message";
  if (code == 0 && !errors.empty()) return run + "exit code 0 with the message " + errors;
  if (DosQuery().OpenFiles != 0) return run + "a file is still open";
  if (EmsAnyAllocated()) return run + "an EMS block is still allocated";
  if (XmsAnyAllocated()) return run + "an XMS block is still allocated";
  if (choice.MayKeepGraphics && code == 0 && flushed) return "";
  if (CurrentBiosMode() != 3) return run + "mode " + Hex(CurrentBiosMode()) + "h at the end, not text mode 3";
  RenderText(atEnd);
  // A mode the card cannot set ends with text mode 3 alone: the saved screen is not put back.
  if (errors == "can't initialize video mode\n") {
    for (const std::string& row : atEnd)
      if (row.find_first_not_of(' ') != std::string::npos) return run + "text left on the screen";
    return "";
  }
  if (atEnd != powerOn) return run + "the text screen of power-on is not back";
  return "";
}
