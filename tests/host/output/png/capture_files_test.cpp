// Where PrtSc captures go and what they are called: the pictures folder as the user's
// user-dirs.dirs names it, and a name of their own that never replaces a file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cerrno>
#include <cstdio>
#include <ctime>

#include "host/options/outputs.h"
#include "host/output/png/capture_files.h"
#include "support/folder_listing.h"
#include "support/temp_dir.h"

namespace {

TEST(CaptureFolder, TheNamedPicturesFolderElsePicturesElseTheCurrentFolder) {
  struct Case {
    const char* What;
    const char* UserDirs;     // the line of user-dirs.dirs; null: no such file
    bool InConfigHome;        // the file in XDG_CONFIG_HOME rather than ~/.config
    const char* Folders[2];   // folders that exist under home
    const char* Expected;     // under home; "." for the current folder
  };
  const Case cases[] = {
      {"named with $HOME", "XDG_PICTURES_DIR=\"$HOME/Bilder\"", false, {"Bilder", "Pictures"}, "/Bilder"},
      {"named in XDG_CONFIG_HOME", "XDG_PICTURES_DIR=\"$HOME/Fotos\"", true, {"Fotos", nullptr}, "/Fotos"},
      {"named but missing", "XDG_PICTURES_DIR=\"$HOME/Bilder\"", false, {"Pictures", nullptr}, "/Pictures"},
      {"a relative value is no folder", "XDG_PICTURES_DIR=\"Bilder\"", false, {"Bilder", nullptr}, "."},
      {"no user-dirs.dirs", nullptr, false, {"Pictures", nullptr}, "/Pictures"},
      {"nothing at all", nullptr, false, {nullptr, nullptr}, "."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TempDir home, config;
    for (const char* folder : c.Folders)
      if (folder) mkdir((home.Path() + "/" + folder).c_str(), 0777);
    const std::string text = std::string("# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n") +
                             (c.UserDirs ? c.UserDirs : "") + "\n";
    if (c.UserDirs && c.InConfigHome) config.Write("user-dirs.dirs", text);
    if (c.UserDirs && !c.InConfigHome) home.Write(".config/user-dirs.dirs", text);
    const std::string expected = std::string(c.Expected) == "." ? "." : home.Path() + c.Expected;
    EXPECT_EQ(PicturesFolder(home.Path(), c.InConfigHome ? config.Path() : ""), expected);
  }
}

TEST(CaptureName, TheFirstFreeNameOfTheSecondIsTakenAndNoFileIsTouched) {
  TempDir dir;
  std::tm local{};
  local.tm_year = 2026 - 1900;
  local.tm_mon = 11;
  local.tm_mday = 25;
  local.tm_hour = 3;
  local.tm_min = 4;
  local.tm_sec = 5;
  local.tm_isdst = -1;
  const std::time_t when = std::mktime(&local);
  dir.Write("viewer-20261225-030405.png", std::string("earlier"));
  dir.Write("viewer-20261225-030405-2.png", std::string("earlier too"));
  dir.Write("VIEWER-20261225-030405-3.png", std::string("differs only in case"));
  const auto before = FolderListing(dir.Path());
  std::string name;
  ASSERT_EQ(ClaimCaptureName(dir.Path(), when, name), CaptureResult::Ok);
  EXPECT_EQ(name, "viewer-20261225-030405-3.png");
  auto after = FolderListing(dir.Path());
  EXPECT_EQ(after.erase(name), 1u);
  EXPECT_EQ(after, before);
  ASSERT_EQ(ClaimCaptureName(dir.Path(), when, name), CaptureResult::Ok);
  EXPECT_EQ(name, "viewer-20261225-030405-4.png");
  EXPECT_EQ(ClaimCaptureName(dir.Path() + "/missing", when, name), CaptureResult::Failed);
}

// Renames their file onto the path at the first step reached.
void RenameTheirsOnto(void* context, const std::string& path, ReplaceStep) {
  std::string& theirs = *static_cast<std::string*>(context);
  if (!theirs.empty()) {
    ASSERT_EQ(0, std::rename(theirs.c_str(), path.c_str()));
  }
  theirs.clear();
}

// A file another program renames onto the claimed name before the capture is in it is neither
// written over nor removed, whether the capture could be written or not; the capture then fails.
TEST(SaveCapture, WritesAndRemovesOnlyTheFileItClaimed) {
  for (bool theirs : {false, true}) {
    for (bool writable : {true, false}) {
      SCOPED_TRACE(std::string(theirs ? "a photo renamed onto the name" : "nothing else") +
                   (writable ? ", a picture" : ", an image that cannot be written"));
      TempDir dir;
      std::string photoPath = dir.Write("photo.png", "their photo");
      SetReplaceHook(theirs ? RenameTheirsOnto : nullptr, &photoPath);
      ScreenImage image{2, 2, std::vector<uint8_t>(writable ? 12 : 5, 7)};
      std::string name;
      errno = 0;
      const CaptureResult result = SaveCapture(dir.Path(), image, name);
      const int why = errno;
      SetReplaceHook(nullptr, nullptr);
      EXPECT_EQ(result == CaptureResult::Ok, writable && !theirs);
      if (theirs) {
        EXPECT_EQ(dir.Read(name), "their photo");
      }
      if (theirs && writable) {
        EXPECT_EQ(why, EEXIST) << "the name taken";
      }
      const size_t files = FolderListing(dir.Path()).size();
      EXPECT_EQ(files, theirs ? 1u : writable ? 2u : 1u) << "the capture, the photo, nothing else";
      if (!theirs && writable) {
        EXPECT_EQ(dir.Read(name).substr(1, 3), "PNG");
      }
    }
  }
}

}   // namespace
