#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "log/LogLine.h"
#include "log/LogReplay.h"
#include "log/ScoreLog.h"
#include "log/ScoreLogError.h"
#include "log_test_support.h"
#include "platform/FileSystem.h"
#include "support/FaultyFileSystem.h"

namespace fs = std::filesystem;
using buzz::LogLine;
using buzz::ScoreLog;
using buzz::ScoreLogError;
using buzz::TeamRecord;
using buzz::testing::FaultyFileSystem;
using Op = FaultyFileSystem::Op;

namespace {

class LogDir : public ::testing::Test {
 protected:
  // Folder permissions a test took away are given back, or the folder
  // could not be removed.
  void TearDown() override {
    std::error_code ec;
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
  }

  std::string contents() const {
    std::ifstream in(path_, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  void write(const std::string& bytes) const {
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << bytes;
  }
  std::vector<std::string> folderEntries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_))
      names.push_back(e.path().filename().string());
    return names;
  }

  buzz::testing::ScratchDir scratch_;
  fs::path dir_ = scratch_.dir();
  std::string path_ = scratch_.file("scores.log");
  buzz::FileSystem& fs_ = buzz::platformFileSystem();
};

// Permissions and file-size limits as POSIX has them.
#ifdef _WIN32
#define SKIP_ON_WINDOWS(why) GTEST_SKIP() << why
#else
#define SKIP_ON_WINDOWS(why) static_cast<void>(0)
#endif

// Why a read-only folder would not stop a write here; empty when it does.
const char* readOnlyFolderIgnoredBecause() {
#ifdef _WIN32
  return "a read-only folder takes new files there";
#else
  return ::geteuid() == 0 ? "root ignores folder permissions" : "";
#endif
}

TeamRecord rec(std::string name, int button, int money, int score) {
  TeamRecord r;
  r.name = std::move(name);
  r.button = button;
  r.money = money;
  r.score = score;
  return r;
}

// "Сова" in Windows-1251.
const std::string kSova = "\xD1\xEE\xE2\xE0";

TEST(LogLineFormat, FieldsInOrderNameVerbatim) {
  EXPECT_EQ(LogLine::format(2, rec(kSova, 5, 200, 3)), "2|" + kSova + "|5|200|3");
  EXPECT_EQ(LogLine::format(6, rec("", 0, 0, 0)), "6||0|0|0");
  EXPECT_EQ(LogLine::format(0, rec("A|B", 2, 200, 0)), "0|A|B|2|200|0");
  EXPECT_EQ(LogLine::format(7, rec("x", 0, -2147483647 - 1, -15)), "7|x|0|-2147483648|-15");
}

TEST_F(LogDir, AppendCreatesFileAndWritesCrLfLinesInOrder) {
  ScoreLog log(path_, fs_);
  log.appendLogLine(2, rec(kSova, 5, 200, 3));
  log.appendLogLine(6, rec("", 0, 0, 0));
  EXPECT_EQ(contents(), "2|" + kSova + "|5|200|3\r\n6||0|0|0\r\n");
}

struct TailCase {
  const char* before;
  const char* after;
};
class AppendAfter : public LogDir, public ::testing::WithParamInterface<TailCase> {};

// A line must never be joined to a last line that lacks its end.
TEST_P(AppendAfter, StartsOnAFreshLine) {
  write(GetParam().before);
  ScoreLog(path_, fs_).appendLogLine(1, rec("B", 1, 200, 0));
  EXPECT_EQ(contents(), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    Tails, AppendAfter,
    ::testing::Values(TailCase{"", "1|B|1|200|0\r\n"},
                      TailCase{"0|A|1|200|0\r\n", "0|A|1|200|0\r\n1|B|1|200|0\r\n"},
                      TailCase{"0|A|1|200|0\n", "0|A|1|200|0\n1|B|1|200|0\r\n"},
                      TailCase{"0|A|1|200|0", "0|A|1|200|0\r\n1|B|1|200|0\r\n"},
                      TailCase{"0|A|1|20", "0|A|1|20\r\n1|B|1|200|0\r\n"},
                      TailCase{"0|A|1|200|0\r", "0|A|1|200|0\r\r\n1|B|1|200|0\r\n"}));

TEST_F(LogDir, AppendAfterZeroFilledTailStartsFreshLine) {
  write(std::string("0|A|1|200|0\r\n") + std::string(512, '\0'));
  ScoreLog(path_, fs_).appendLogLine(1, rec("B", 1, 200, 0));
  EXPECT_EQ(contents(), "0|A|1|200|0\r\n" + std::string(512, '\0') + "\r\n1|B|1|200|0\r\n");
}

TEST_F(LogDir, AppendFailuresThrowNamingFileAndCause) {
  // The log path names a folder.
  fs::create_directory(path_);
  try {
    ScoreLog(path_, fs_).appendLogLine(0, rec("A", 1, 200, 0));
    FAIL() << "no error";
  } catch (const ScoreLogError& e) {
    EXPECT_EQ(e.path(), path_);
    EXPECT_FALSE(e.cause().empty());
  }
  // The folder does not exist.
  EXPECT_THROW(
      ScoreLog((dir_ / "missing" / "scores.log").string(), fs_).appendLogLine(0, rec("A", 1, 2, 3)),
      ScoreLogError);
}

TEST(ScoreLogDevice, WriteFailureIsNeverSuccess) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  try {
    ScoreLog("/dev/full", buzz::platformFileSystem()).appendLogLine(0, rec("A", 1, 200, 0));
    FAIL() << "no error";
  } catch (const ScoreLogError& e) {
    EXPECT_EQ(e.cause(), std::strerror(ENOSPC));
  }
}

// A disk that fills up mid-line: the partial line must not stay behind, and
// the next append, with space again, lands on its own line.
TEST_F(LogDir, WriteCutShortIsTakenBackOff) {
  write("0|A|1|200|0\r\n");
  FaultyFileSystem faulty;
  faulty.failNth(Op::Append, 1, "No space left on device", buzz::IoStatus::Kind::Other, 7);
  ScoreLog log(path_, faulty);
  try {
    log.appendLogLine(1, rec("B", 1, 200, 0));
    FAIL() << "no error";
  } catch (const ScoreLogError& e) {
    EXPECT_EQ(e.path(), path_);
    EXPECT_EQ(e.cause(), "No space left on device");
  }
  EXPECT_EQ(contents(), "0|A|1|200|0\r\n");
  log.appendLogLine(2, rec("C", 2, 200, 0));
  EXPECT_EQ(contents(), "0|A|1|200|0\r\n2|C|2|200|0\r\n");
}

// Each step of an append that fails ends it with the system's text and leaves
// the file as it was: the change was reported failed, so it must not come back.
struct AppendFault {
  Op op;
};
class AppendFails : public LogDir, public ::testing::WithParamInterface<AppendFault> {};

TEST_P(AppendFails, ThrowsWithTheSystemsText) {
  const std::string before = "0|A|1|200|0";  // no line end: the last byte is read
  write(before);
  FaultyFileSystem faulty;
  faulty.failNext(GetParam().op, "Input/output error");
  try {
    ScoreLog(path_, faulty).appendLogLine(1, rec("B", 1, 200, 0));
    FAIL() << "no error";
  } catch (const ScoreLogError& e) {
    EXPECT_EQ(e.path(), path_);
    EXPECT_EQ(e.cause(), "Input/output error");
  }
  EXPECT_EQ(contents(), before);
}

INSTANTIATE_TEST_SUITE_P(Steps, AppendFails,
                         ::testing::Values(AppendFault{Op::OpenAppendable}, AppendFault{Op::Size},
                                           AppendFault{Op::ReadAt}, AppendFault{Op::Append},
                                           AppendFault{Op::Sync}, AppendFault{Op::Close}));

// An append whose sync failed is not acknowledged: the table puts the row back.
TEST_F(LogDir, FailedSyncOfAnAppendLeavesTheRowAsItWas) {
  FaultyFileSystem faulty;
  ScoreLog log(path_, faulty);
  buzz::testing::CountingBeeper beeper;
  buzz::TeamTable table(log, beeper);
  table.setTeamName(0, "A", true);
  const std::string named = contents();
  faulty.failNext(Op::Sync, "Input/output error");
  EXPECT_THROW(table.setTeamScore(0, 5, true), ScoreLogError);
  EXPECT_EQ(table.row(0).score, 0);
  EXPECT_EQ(contents(), named);
}

// A new directory entry is durable only with its folder: the append that
// creates the log syncs the folder and reports a failure there, the log then
// gone again, so the next append makes it anew; later appends leave the
// folder alone.
TEST_F(LogDir, FolderIsSyncedWhenTheAppendCreatesTheLog) {
  FaultyFileSystem faulty;
  faulty.failNext(Op::SyncFolder, "Input/output error");
  ScoreLog log(path_, faulty);
  try {
    log.appendLogLine(0, rec("A", 1, 200, 0));
    FAIL() << "no error";
  } catch (const ScoreLogError& e) {
    EXPECT_EQ(e.cause(), "cannot sync its folder: Input/output error");
  }
  EXPECT_FALSE(fs::exists(path_));
  log.appendLogLine(1, rec("B", 2, 200, 0));
  log.appendLogLine(2, rec("C", 3, 200, 0));
  EXPECT_EQ(contents(), "1|B|2|200|0\r\n2|C|3|200|0\r\n");
  EXPECT_EQ(faulty.calls(Op::SyncFolder), 2);
}

TEST_F(LogDir, AppendIntoReadOnlyFolderThrows) {
  if (const char* why = readOnlyFolderIgnoredBecause(); *why != '\0') GTEST_SKIP() << why;
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_THROW(ScoreLog(path_, fs_).appendLogLine(0, rec("A", 1, 200, 0)), ScoreLogError);
}

TEST_F(LogDir, ReadTextEndsEveryLineWithCrLfAndCreatesMissingFile) {
  ScoreLog log(path_, fs_);
  EXPECT_EQ(log.readText(), "");
  EXPECT_TRUE(fs::exists(path_));
  write("0|A|1|200|0\r\n\r\n1|B|2|200|0\n2|C|3|200|0");
  EXPECT_EQ(log.readText(), "0|A|1|200|0\r\n\r\n1|B|2|200|0\r\n2|C|3|200|0\r\n");
}

TEST_F(LogDir, ReadTextFailsOnAFolder) {
  fs::create_directory(path_);
  // Opening a folder for reading may succeed; reading it must not.
  EXPECT_THROW(ScoreLog(path_, fs_).readText(), ScoreLogError);
}

struct EditorCase {
  const char* editor;
  const char* file;
};
class EditorText : public ::testing::TestWithParam<EditorCase> {};

TEST_P(EditorText, BecomesTheseFileBytes) {
  EXPECT_EQ(ScoreLog::fileBytesFromEditorText(GetParam().editor), GetParam().file);
}

INSTANTIATE_TEST_SUITE_P(
    SaveRule, EditorText,
    ::testing::Values(EditorCase{"", ""}, EditorCase{"A", "A\r\n"}, EditorCase{"A\r\n", "A\r\n"},
                      EditorCase{"A\r\n\r\nB", "A\r\n\r\nB\r\n"},
                      EditorCase{"A\r\n\r\n", "A\r\n\r\n"}, EditorCase{"\r\n", "\r\n"},
                      EditorCase{"\r\n\r\nA", "\r\n\r\nA\r\n"},
                      // A lone LF is written as a text-mode write would write it.
                      EditorCase{"A\nB\r\nC", "A\r\nB\r\nC\r\n"},
                      // A CR that does not start a pair stays in the line.
                      EditorCase{"A\r", "A\r\r\n"}, EditorCase{"A\r\r\nB", "A\r\r\nB\r\n"}));

TEST_F(LogDir, SaveReplacesLogAndLeavesNoTemporaryFile) {
  write("0|A|1|200|0\r\n1|B|2|200|0\r\n");
  ScoreLog log(path_, fs_);
  log.saveText("1|B|2|200|0\r\n\r\nfree text");
  EXPECT_EQ(contents(), "1|B|2|200|0\r\n\r\nfree text\r\n");
  EXPECT_EQ(folderEntries(), std::vector<std::string>{"scores.log"});
  log.saveText("");
  EXPECT_EQ(contents(), "");
  EXPECT_TRUE(fs::exists(path_));
}

TEST_F(LogDir, SaveCreatesMissingLog) {
  ScoreLog(path_, fs_).saveText("0|A|1|200|0");
  EXPECT_EQ(contents(), "0|A|1|200|0\r\n");
}

TEST_F(LogDir, SaveKeepsPermissionsOfOldLog) {
  SKIP_ON_WINDOWS("no owner-only modes");
  write("x\r\n");
  fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write);
  ScoreLog(path_, fs_).saveText("y");
  EXPECT_EQ(fs::status(path_).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(LogDir, FailedRenameKeepsOldLogWholeAndRemovesTemporaryFile) {
  const std::string old = "0|A|1|200|0\r\n1|B|2|200|0\r\n";
  write(old);
  FaultyFileSystem faulty;
  std::string seenTemp;
  std::string seenTempBytes;
  faulty.beforeCall = [&](Op op, const std::string& path) {
    if (op != Op::Rename) return;
    seenTemp = path;
    seenTempBytes = buzz::testing::readFile(path);
  };
  faulty.failNext(Op::Rename, "rename refused");
  ScoreLog log(path_, faulty);
  EXPECT_THROW(log.saveText("2|C|3|200|0\r\n"), ScoreLogError);
  EXPECT_EQ(contents(), old);
  // The new text was complete beside the log, in the same folder, before the rename.
  EXPECT_EQ(seenTempBytes, "2|C|3|200|0\r\n");
  EXPECT_EQ(fs::path(seenTemp).parent_path(), dir_);
  EXPECT_FALSE(fs::exists(seenTemp));
  EXPECT_EQ(folderEntries(), std::vector<std::string>{"scores.log"});
}

// Any step before the rename that fails: the old log stays whole, the new
// file goes, and the error carries the system's text.
struct SaveFault {
  Op op;
  std::size_t appendKeeps;
};
class SaveFails : public LogDir, public ::testing::WithParamInterface<SaveFault> {};

TEST_P(SaveFails, KeepsOldLogAndLeavesNothingBehind) {
  const std::string old = "0|A|1|200|0\r\n";
  write(old);
  FaultyFileSystem faulty;
  faulty.failNth(GetParam().op, 1, "No space left on device", buzz::IoStatus::Kind::Other,
                 GetParam().appendKeeps);
  try {
    ScoreLog(path_, faulty).saveText("1|B|2|200|0\r\n2|C|3|200|0");
    FAIL() << "no error";
  } catch (const ScoreLogError& e) {
    EXPECT_EQ(e.path(), path_);
    EXPECT_NE(e.cause().find("No space left on device"), std::string::npos) << e.cause();
  }
  EXPECT_EQ(contents(), old);
  EXPECT_EQ(folderEntries(), std::vector<std::string>{"scores.log"});
  EXPECT_EQ(faulty.calls(Op::Rename), 0);
}

INSTANTIATE_TEST_SUITE_P(Steps, SaveFails,
                         ::testing::Values(SaveFault{Op::CreateNew, 0}, SaveFault{Op::Append, 0},
                                           SaveFault{Op::Append, 5}, SaveFault{Op::Sync, 0},
                                           SaveFault{Op::Close, 0}));

// The rename has happened when the folder sync fails: the new text is in
// place, but its durability is not confirmed, so the save is not reported done.
TEST_F(LogDir, FailedFolderSyncAfterSaveIsReported) {
  write("0|A|1|200|0\r\n");
  FaultyFileSystem faulty;
  faulty.failNext(Op::SyncFolder, "Input/output error");
  try {
    ScoreLog(path_, faulty).saveText("x");
    FAIL() << "no error";
  } catch (const ScoreLogError& e) {
    EXPECT_EQ(e.cause(), "cannot sync its folder: Input/output error");
  }
  EXPECT_EQ(contents(), "x\r\n");
  EXPECT_EQ(folderEntries(), std::vector<std::string>{"scores.log"});
}

// Names left by earlier saves of this process id are passed over, never
// overwritten; with every name taken the save fails and changes nothing.
TEST_F(LogDir, SavePassesOverNamesInUse) {
  write("old\r\n");
  const std::string stem = path_ + ".saving." + std::to_string(fs_.processId()) + ".";
  buzz::testing::writeFile(stem + "0", "left 0");
  buzz::testing::writeFile(stem + "1", "left 1");
  ScoreLog log(path_, fs_);
  log.saveText("new");
  EXPECT_EQ(contents(), "new\r\n");
  EXPECT_EQ(buzz::testing::readFile(stem + "0"), "left 0");
  EXPECT_EQ(buzz::testing::readFile(stem + "1"), "left 1");
  EXPECT_FALSE(fs::exists(stem + "2"));

  for (int n = 2; n < 100; ++n) buzz::testing::writeFile(stem + std::to_string(n), "x");
  try {
    log.saveText("newer");
    FAIL() << "no error";
  } catch (const ScoreLogError& e) {
    EXPECT_EQ(e.cause(), "no free name for the new file beside it");
  }
  EXPECT_EQ(contents(), "new\r\n");
  EXPECT_FALSE(fs::exists(stem + "100"));
}

TEST_F(LogDir, FailedReadIsReported) {
  write("0|A|1|200|0\r\n");
  FaultyFileSystem faulty;
  faulty.failNext(Op::Read, "Input/output error");
  try {
    ScoreLog(path_, faulty).readText();
    FAIL() << "no error";
  } catch (const ScoreLogError& e) {
    EXPECT_EQ(e.path(), path_);
    EXPECT_EQ(e.cause(), "Input/output error");
  }
}

TEST_F(LogDir, SaveIntoReadOnlyFolderThrowsAndKeepsOldLog) {
  if (const char* why = readOnlyFolderIgnoredBecause(); *why != '\0') GTEST_SKIP() << why;
  write("0|A|1|200|0\r\n");
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_THROW(ScoreLog(path_, fs_).saveText("x"), ScoreLogError);
  EXPECT_EQ(contents(), "0|A|1|200|0\r\n");
}

TEST_F(LogDir, SaveOverAFolderThrowsAndCleansUp) {
  fs::create_directory(path_);
  EXPECT_THROW(ScoreLog(path_, fs_).saveText("x"), ScoreLogError);
  EXPECT_TRUE(fs::is_directory(path_));
  EXPECT_EQ(folderEntries(), std::vector<std::string>{"scores.log"});
}

// Quiz masters keep their games in folders named in their own language; on
// Windows only the wide file calls reach such a name.
TEST_F(LogDir, FolderNamedInCyrillicWorksForAppendSaveAndReplay) {
  const std::u8string name = u8"Игры 2026";
  const fs::path folder = dir_ / name;
  ASSERT_TRUE(fs::create_directory(folder));
  const std::string path = buzz::testing::utf8(folder / "scores.log");
  ScoreLog log(path, fs_);
  log.appendLogLine(0, rec(kSova, 1, 200, 3));
  log.appendLogLine(1, rec("B", 2, 200, 0));
  EXPECT_EQ(log.readText(), "0|" + kSova + "|1|200|3\r\n1|B|2|200|0\r\n");
  log.saveText("1|B|2|200|5\r\n");
  buzz::testing::RecordingSink sink;
  buzz::testing::CountingBeeper beeper;
  buzz::TeamTable table(sink, beeper);
  buzz::replayLog(table, fs_, path, nullptr, buzz::LogLineReader::IfMissing::Fail);
  EXPECT_EQ(table.row(1).score, 5);
  EXPECT_EQ(table.row(0).name, "");
  std::vector<fs::path> entries(fs::directory_iterator(folder), {});
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].filename(), fs::path("scores.log"));
}

}  // namespace
