// Values as one-line messages quote them: short and printable as typed, control characters
// escaped, long ones cut at a character's start with the cut said.
#include <gtest/gtest.h>

#include "host/common/quoted.h"

namespace {

TEST(Quoted, ShortValuesWholeLongOnesCutControlCharactersEscaped) {
  const std::string forty(40, 'a');
  struct Case {
    const char* What;
    std::string Value, Shown;
  };
  const Case cases[] = {
      {"empty", "", "''"},
      {"plain", "et4000", "'et4000'"},
      {"forty bytes", forty, "'" + forty + "'"},
      {"forty-one bytes", forty + "b", "'" + forty + "...' (the first 40 of 41 bytes)"},
      {"three million bytes", std::string(3000000, 'k'),
       "'" + std::string(40, 'k') + "...' (the first 40 of 3000000 bytes)"},
      {"line breaks and tabs", "a\nb\tc\r", "'a\\nb\\tc\\x0D'"},
      {"other control bytes", std::string("\x01\x1F\x7F", 3), "'\\x01\\x1F\\x7F'"},
      {"a character across the cut", std::string(39, 'a') + "\xC3\xA9z",
       "'" + std::string(39, 'a') + "...' (the first 39 of 42 bytes)"},
      {"a character before the cut", std::string(38, 'a') + "\xC3\xA9zz",
       "'" + std::string(38, 'a') + "\xC3\xA9...' (the first 40 of 42 bytes)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_EQ(c.Shown, Quoted(c.Value));
  }
}

// A name or path is shown as typed when that is what the quotes would hold, quoted otherwise.
TEST(QuotedWhenNeeded, PlainWhenShortAndPrintable) {
  EXPECT_EQ("/tmp/trace.txt", QuotedWhenNeeded("/tmp/trace.txt"));
  EXPECT_EQ("", QuotedWhenNeeded(""));
  EXPECT_EQ("'a\\nb'", QuotedWhenNeeded("a\nb"));
  EXPECT_EQ("'" + std::string(40, 'p') + "...' (the first 40 of 41 bytes)", QuotedWhenNeeded(std::string(41, 'p')));
}

}   // namespace
