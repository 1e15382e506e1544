// Where video memory lies: a mode set asks for huge pages past the head only for a mode that
// clears enough of it, and the memory reads as the mode set left it either way.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "card_fixture.h"
#include "pc/video/vga.h"

namespace {

#if defined(MADV_HUGEPAGE)
// Whether the mapping that holds `at` is advised for huge pages (its VmFlags say "hg").
bool AdvisedHuge(const void* at) {
  const uintptr_t address = reinterpret_cast<uintptr_t>(at);
  std::ifstream maps("/proc/self/smaps");
  std::string line;
  bool inside = false;
  while (std::getline(maps, line)) {
    uintptr_t start = 0, end = 0;
    char dash = 0;
    std::istringstream fields(line);
    if (fields >> std::hex >> start >> dash >> end && dash == '-') {
      inside = start <= address && address < end;
      continue;
    }
    if (inside && line.rfind("VmFlags:", 0) == 0) return (line + " ").find(" hg ") != std::string::npos;
  }
  return false;
}

TEST(VideoMemory, OnlyAModeThatClearsMuchPastTheHeadAsksForHugePages) {
  if (access("/sys/kernel/mm/transparent_hugepage/enabled", F_OK) != 0 || !std::ifstream("/proc/self/smaps"))
    GTEST_SKIP() << "this system has no transparent huge pages, or does not say";
  const struct {
    CardKind Card;
    uint8_t Mode;
    bool Huge;
  } cases[] = {
      {CardKind::Vga, 0x03, false},     // text: the head alone
      {CardKind::Vga, 0x13, false},     // 320x200: 64 KB, all in the head
      {CardKind::Et4000, 0x12, true},   // 640x480 in 16 colours: 64 KB in each of four planes
      {CardKind::Et4000, 0x2E, true},   // 640x480: 320 KB
      {CardKind::Et4000, 0x38, true},   // 1024x768: 768 KB
  };
  for (const auto& c : cases) {
    PowerOn(c.Card);
    SetMode(c.Mode);
    SCOPED_TRACE(testing::Message() << "mode " << std::hex << int(c.Mode));
    EXPECT_EQ(AdvisedHuge(Vga.Vram.data() + HugePageHeadBytes), c.Huge);
    EXPECT_FALSE(AdvisedHuge(Vga.Vram.data()));   // the head stays in small pages
  }
}

// A large mode after a small one still gets its huge page, and what each mode set cleared reads
// as cleared in both kinds of pages.
TEST(VideoMemory, ALargeModeAfterASmallOneGetsHugePagesAndBothClear) {
  PowerOn(CardKind::Et4000);
  SetMode(0x13);
  for (size_t at = 0; at < 320 * 200; at += 4093) EXPECT_EQ(Vga.Vram[at], 0) << at;
  Vga.Vram[HugePageHeadBytes + 5] = 0x5A;
  SetMode(0x38);
  for (size_t at = 0; at < 1024 * 768; at += 4093) EXPECT_EQ(Vga.Vram[at], 0) << at;
  EXPECT_EQ(Vga.Vram[HugePageHeadBytes + 5], 0);
  if (access("/sys/kernel/mm/transparent_hugepage/enabled", F_OK) == 0) {
    EXPECT_TRUE(AdvisedHuge(Vga.Vram.data() + HugePageHeadBytes));
  }
}
#endif

}   // namespace
