// The --gif file against the files around it: a GIF found under the name when the recording
// starts is never cut, and a GIF another program saves under the name while the run goes on stays,
// when the recorder gives up its file and when it writes the file again at a larger size.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "host/options/outputs.h"
#include "host/output/gif/gif_frame_pool.h"
#include "host/output/gif/gif_record.h"
#include "support/gif_fixtures.h"
#include "support/harness.h"
#include "support/host_run.h"
#include "support/temp_dir.h"

namespace {

TEST(GifRecordFiles, StartNeverCutsAGifUnderTheName) {
  struct Case {
    const char* Old;   // null: no file under the name
    bool Starts;
  };
  const Case cases[] = {{nullptr, true}, {"an old failed run", true}, {"GIF87a....", false}, {"GIF89a....", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Old ? c.Old : "no file");
    TempDir out;
    const std::string path = out.Path() + "/run.gif";
    if (c.Old) out.Write("run.gif", c.Old);
    RunBody(HarnessOptions{}, [&] {
      errno = 0;
      EXPECT_EQ(GifRecordStart(path, 0, 0) == GifRecordResult::Ok, c.Starts);
      if (!c.Starts) {
        EXPECT_EQ(errno, EEXIST);
      }
      GifRecorderReset();
    });
    EXPECT_EQ(out.Read("run.gif"), c.Starts ? "" : c.Old);
  }
}

// Saves a GIF of another program under the path (once), by a rename as a program saving a file does.
struct Saver {
  std::string Path;
  ReplaceStep Step;
  bool Saved = false;
};

void SaveTheirs(void* context, const std::string& path, ReplaceStep step) {
  Saver& saver = *static_cast<Saver*>(context);
  if (saver.Saved || path != saver.Path || step != saver.Step) return;
  saver.Saved = true;
  std::FILE* file = std::fopen((path + ".saving").c_str(), "wb");
  ASSERT_TRUE(file);
  std::fputs("GIF89a theirs", file);
  std::fclose(file);
  ASSERT_EQ(0, std::rename((path + ".saving").c_str(), path.c_str()));
}

// A recording that fails before its first frame removes its file, and only its own.
TEST(GifRecordFiles, AFailureBeforeTheFirstFrameLeavesAGifSavedUnderTheName) {
  for (ReplaceStep step : {ReplaceStep::Checked, ReplaceStep::MovedAside}) {
    for (bool saved : {false, true})
      for (bool refused : {false, true}) {   // a file system without renames that never replace
        SCOPED_TRACE(std::string(saved ? "a GIF saved" : "nothing saved") +
                     (step == ReplaceStep::Checked ? " before the move" : " after the move") +
                     (refused ? ", plain renames only" : ""));
        TempDir out;
        const std::string path = out.Path() + "/run.gif";
        Saver saver{saved ? path : "", step};
        RunBody(HarnessOptions{}, [&] {
          ASSERT_EQ(GifRecordStart(path, 0, 0), GifRecordResult::Ok);
          SetReplaceHook(SaveTheirs, &saver);
          SetNoReplaceRenamesRefused(refused);
          GifOutputFailed(ENOSPC);
          SetNoReplaceRenamesRefused(false);
          SetReplaceHook(nullptr, nullptr);
          GifRecorderReset();
        });
        OutputStateReset();
        EXPECT_EQ(out.Exists("run.gif"), saved);
        if (saved) {
          EXPECT_EQ(out.Read("run.gif"), "GIF89a theirs");
        }
        EXPECT_EQ(out.Listing().size(), saved ? 1u : 0u) << "no file left aside";
      }
  }
}

// The file written again at a larger size takes the name only from the run's own file.
TEST(GifRecordFiles, GrowingNeverReplacesAGifSavedUnderTheName) {
  TempDir pictures, out;
  pictures.Write("a.gif", MakeGif(PhotoPicture(320, 200, 256)));
  pictures.Write("b.gif", MakeGif(DrawingPicture(640, 480, 16)));
  pictures.Write("c.gif", MakeGif(PlasmaPicture(800, 600, 256)));
  const std::string path = out.Path() + "/run.gif";
  for (ReplaceStep step : {ReplaceStep::Checked, ReplaceStep::MovedAside})
    for (bool refused : {false, true}) {   // a file system without renames that never replace
      SCOPED_TRACE(std::string(step == ReplaceStep::Checked ? "before the move" : "after the move") +
                   (refused ? ", plain renames only" : ""));
      Saver saver{path, step};
      SetReplaceHook(SaveTheirs, &saver);
      SetNoReplaceRenamesRefused(refused);
      std::string errors;
      const int code = RunHostIn(
          pictures.Path(),
          {"--headless", "--gif=" + path, "--keys=@wait:500 Space @wait:500 Space", "a.gif", "b.gif", "c.gif"}, errors);
      SetNoReplaceRenamesRefused(false);
      SetReplaceHook(nullptr, nullptr);
      ASSERT_TRUE(saver.Saved) << "the file grew";
      EXPECT_TRUE(out.Read("run.gif") == "GIF89a theirs") << "their GIF under the name";
      EXPECT_EQ(code, HostOutputFailed);
      EXPECT_EQ(errors, "viewer: --gif: cannot write " + path + ": File exists\n");
      // Saved while the run's own file was aside, their GIF took the name first: the run's file
      // stays beside it, whole, under the name it was moved to.
      const auto listing = out.Listing();
      EXPECT_EQ(listing.size(), step == ReplaceStep::Checked ? 1u : 2u);
      for (const auto& [name, sum] : listing)
        if (name != "run.gif") {
          EXPECT_EQ(out.Read(name).substr(0, 6), "GIF89a") << name;
          std::remove((out.Path() + "/" + name).c_str());
        }
      std::remove(path.c_str());
    }
}

}   // namespace
