/*
 * Checks that removeStaleSaveFiles deletes only the files that a save by a process no longer
 * running left beside a score log. Each test starts in a fresh folder holding just a log, puts
 * files next to it, runs the removal, then compares the returned count with what is left on disk.
 * Which process counts as running comes from a fake with a chosen set of ids, so most cases need
 * no real process. The last tests ask the platform itself, one of them with forked children on
 * POSIX.
 */
#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "log/ScoreLogError.h"
#include "log/StaleSaveFiles.h"
#include "log_test_support.h"
#include "platform/FileSystem.h"
#include "support/FaultyFileSystem.h"

namespace fs = std::filesystem;
using buzz::ProcessId;
using buzz::removeStaleSaveFiles;
using buzz::ScoreLogError;
using buzz::testing::FaultyFileSystem;

namespace {

// Only the processes it is given run here; this process is not among them
// unless added, so the function's own-pid rule shows on its own.
class ChosenProcesses : public FaultyFileSystem {
 public:
  std::set<ProcessId> running;
  bool processRunning(ProcessId pid) override { return running.count(pid) > 0; }
};

// kGone + 1 is kRunning, so tests that need further ids of ended processes use kGone + 2 and kGone
// + 4.
constexpr ProcessId kGone = 4000001;
constexpr ProcessId kRunning = 4000002;

class StaleSaves : public ::testing::Test {
 protected:
  StaleSaves() {
    touch("scores.log", "0|A|1|200|0\r\n");
    fake_.running.insert(kRunning);
  }

  // Going through u8string makes the path read the bytes as UTF-8 on every platform; a plain
  // std::string would be taken in the ANSI code page on Windows and spoil the non-ASCII name case.
  fs::path at(const std::string& name) const {
    return scratch_.dir() / fs::path(std::u8string(name.begin(), name.end()));
  }
  void touch(const std::string& name, const std::string& bytes = "saved text\r\n") const {
    std::ofstream(at(name), std::ios::binary) << bytes;
  }
  // Sorted, because directory_iterator gives entries in no fixed order.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(scratch_.dir())) {
      out.push_back(buzz::testing::utf8(e.path().filename()));
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  // For example, saving(4000001, 0) gives "scores.log.saving.4000001.0".
  static std::string saving(ProcessId pid, int n) {
    return "scores.log.saving." + std::to_string(pid) + "." + std::to_string(n);
  }

  // Members are built in this order: log_ takes its path from scratch_, so scratch_ must stay
  // first.
  buzz::testing::ScratchDir scratch_;
  std::string log_ = scratch_.file("scores.log");
  ChosenProcesses fake_;
};

struct NameCase {
  const char* name;  // UTF-8
  bool removed;
};
class SaveName : public StaleSaves, public ::testing::WithParamInterface<NameCase> {};

TEST_P(SaveName, IsRemovedOnlyWhenItIsAStaleSaveOfThisLog) {
  touch(GetParam().name);
  EXPECT_EQ(removeStaleSaveFiles(fake_, log_), GetParam().removed ? 1u : 0u);
  EXPECT_EQ(fs::exists(at(GetParam().name)), !GetParam().removed);
  EXPECT_EQ(buzz::testing::readFile(log_), "0|A|1|200|0\r\n");
}

// The numeric cases mark the edges of a process id: 4294967295, the largest 32-bit value, is
// accepted, while 4294967296, which would wrap to 0, and a number too long for 64 bits are not.
// Leading zeros and signs are refused because std::to_string never writes them for an unsigned id.
INSTANTIATE_TEST_SUITE_P(
    Names, SaveName,
    ::testing::Values(
        NameCase{"scores.log.saving.4000001.0", true},
        NameCase{"scores.log.saving.4000001.17", true}, NameCase{"scores.log.saving.1.0", true},
        NameCase{"scores.log.saving.4294967295.99", true},
        // Its process still runs: a save in progress.
        NameCase{"scores.log.saving.4000002.0", false},
        // Like a save's name, but not one a save writes.
        NameCase{"scores.log.saving.4000001", false}, NameCase{"scores.log.saving..0", false},
        NameCase{"scores.log.saving.4000001.0.bak", false},
        NameCase{"scores.log.saving.4000001.0.1", false},
        NameCase{"scores.log.saving.4000001.x", false}, NameCase{"scores.log.saving.40a1.0", false},
        NameCase{"scores.log.saving.+4000001.0", false}, NameCase{"scores.log.saving.-1.0", false},
        NameCase{"scores.log.saving. 4000001.0", false},
        NameCase{"scores.log.saving.04000001.0", false},
        NameCase{"scores.log.saving.4000001.00", false}, NameCase{"scores.log.saving.0.0", false},
        NameCase{"scores.log.saving.4294967296.0", false},
        NameCase{"scores.log.saving.99999999999999999999.0", false},
        NameCase{"scores.log.saving.\xD9\xA3.0", false},  // an Arabic-Indic digit three
        NameCase{"scores.log.saving", false}, NameCase{"scores.log.Saving.4000001.0", false},
        // Another log's, or a name that only contains ours.
        NameCase{"other.log.saving.4000001.0", false},
        NameCase{"xscores.log.saving.4000001.0", false},
        NameCase{"scores.logx.saving.4000001.0", false},
        NameCase{"SCORES.LOG.saving.4000001.0", false}));

TEST_F(StaleSaves, RemovesEveryStaleOneAndNothingElse) {
  const ProcessId self = fake_.processId();
  // Three of these seven are stale: saves 0 and 1 of kGone and save 0 of kGone + 2.
  for (const auto& name :
       {saving(kGone, 0), saving(kGone, 1), saving(kGone + 2, 0), saving(kRunning, 0),
        saving(self, 0), std::string("notes.txt"), saving(kGone, 0) + ".bak"}) {
    touch(name);
  }
  fs::create_directory(at(saving(kGone + 4, 0)));  // a folder is never a save's
  // This process counts as running even where the system would not say so.
  EXPECT_EQ(removeStaleSaveFiles(fake_, log_), 3u);
  std::vector<std::string> left = {
      "notes.txt",          "scores.log",        saving(kGone, 0) + ".bak",
      saving(kGone + 4, 0), saving(kRunning, 0), saving(self, 0)};
  // Where this process's own id sorts among the others changes from run to run, so the expected
  // order cannot be written out by hand.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(names(), left);
  EXPECT_EQ(removeStaleSaveFiles(fake_, log_), 0u);
}

// The console names its log relative to the working folder.
TEST_F(StaleSaves, RelativeLogPathLooksInTheWorkingFolder) {
  touch(saving(kGone, 0));
  // The working folder belongs to the whole process, so it is put back before the checks and
  // before the fixture deletes the scratch folder. EXPECT_NO_THROW catches an exception, so the
  // way back is reached even then.
  const fs::path before = fs::current_path();
  fs::current_path(scratch_.dir());
  std::size_t removed = 0;
  EXPECT_NO_THROW(removed = removeStaleSaveFiles(fake_, "scores.log"));
  fs::current_path(before);
  EXPECT_EQ(removed, 1u);
  EXPECT_EQ(names(), std::vector<std::string>{"scores.log"});
}

TEST_F(StaleSaves, FileThatCannotBeRemovedIsNotCounted) {
  touch(saving(kGone, 0));
  touch(saving(kGone, 1));
  // Just one removal fails, and which file it hits depends on the listing order. The checks
  // therefore use counts: one file removed, the log and one stale file left.
  fake_.failNext(FaultyFileSystem::Op::Remove, "Permission denied");
  EXPECT_EQ(removeStaleSaveFiles(fake_, log_), 1u);
  EXPECT_EQ(names().size(), 2u);
}

TEST_F(StaleSaves, FolderThatCannotBeListedIsReported) {
  touch(saving(kGone, 0));
  fake_.failNext(FaultyFileSystem::Op::ListFolder, "Permission denied");
  try {
    removeStaleSaveFiles(fake_, log_);
    FAIL() << "no error";
  } catch (const ScoreLogError& e) {
    // The error names the log the caller passed in, while the cause tells that its folder was the
    // trouble.
    EXPECT_EQ(e.path(), log_);
    EXPECT_EQ(e.cause(), "cannot list its folder: Permission denied");
  }
  EXPECT_TRUE(fs::exists(at(saving(kGone, 0))));
  const std::string missing = scratch_.file("gone") + "/scores.log";
  EXPECT_THROW(removeStaleSaveFiles(buzz::platformFileSystem(), missing), ScoreLogError);
}

// The platform's own answer: this process runs, so its file stays.
TEST_F(StaleSaves, OwnProcessFileStaysOnThePlatform) {
  buzz::FileSystem& real = buzz::platformFileSystem();
  // Asked directly, since the function keeps its own process's files anyway and the count of 0
  // below would not show what the platform answers.
  EXPECT_TRUE(real.processRunning(real.processId()));
  touch(saving(real.processId(), 0));
  EXPECT_EQ(removeStaleSaveFiles(real, log_), 0u);
  EXPECT_TRUE(fs::exists(at(saving(real.processId(), 0))));
}

#ifndef _WIN32
// A child that has exited and been waited for no longer runs: its file goes.
// A child still running keeps its file.
TEST_F(StaleSaves, ExitedProcessFileGoesRunningProcessFileStays) {
  buzz::FileSystem& real = buzz::platformFileSystem();
  const pid_t exited = ::fork();
  ASSERT_GE(exited, 0);
  // _exit ends the child at once, without running exit handlers or flushing output buffers copied
  // from the parent, and keeps it from going on into the test.
  if (exited == 0) ::_exit(0);
  int status = 0;
  // Until it is waited for, an exited child still holds its process id, so the wait must come
  // before the removal.
  ASSERT_EQ(::waitpid(exited, &status, 0), exited);

  const pid_t alive = ::fork();
  ASSERT_GE(alive, 0);
  if (alive == 0) {
    ::pause();
    ::_exit(0);
  }
  touch(saving(static_cast<ProcessId>(exited), 0));
  touch(saving(static_cast<ProcessId>(alive), 0));
  // The second child is still paused during this call and is killed only afterwards, so its file
  // is judged against a live process.
  const std::size_t removed = removeStaleSaveFiles(real, log_);
  ::kill(alive, SIGKILL);
  ::waitpid(alive, &status, 0);

  EXPECT_EQ(removed, 1u);
  EXPECT_FALSE(fs::exists(at(saving(static_cast<ProcessId>(exited), 0))));
  EXPECT_TRUE(fs::exists(at(saving(static_cast<ProcessId>(alive), 0))));
}
#endif

}  // namespace
