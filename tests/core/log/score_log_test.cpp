#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <csignal>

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

namespace fs = std::filesystem;
using buzz::LogLine;
using buzz::ScoreLog;
using buzz::ScoreLogError;
using buzz::TeamRecord;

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

  buzztest::ScratchDir scratch_;
  fs::path dir_ = scratch_.dir();
  std::string path_ = scratch_.file("scores.log");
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
  ScoreLog log(path_);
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
  ScoreLog(path_).appendLogLine(1, rec("B", 1, 200, 0));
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
  ScoreLog(path_).appendLogLine(1, rec("B", 1, 200, 0));
  EXPECT_EQ(contents(), "0|A|1|200|0\r\n" + std::string(512, '\0') + "\r\n1|B|1|200|0\r\n");
}

TEST_F(LogDir, AppendFailuresThrowNamingFileAndCause) {
  // The log path names a folder.
  fs::create_directory(path_);
  try {
    ScoreLog(path_).appendLogLine(0, rec("A", 1, 200, 0));
    FAIL() << "no error";
  } catch (const ScoreLogError& e) {
    EXPECT_EQ(e.path(), path_);
    EXPECT_FALSE(e.cause().empty());
  }
  // The folder does not exist.
  EXPECT_THROW(
      ScoreLog((dir_ / "missing" / "scores.log").string()).appendLogLine(0, rec("A", 1, 2, 3)),
      ScoreLogError);
}

TEST(ScoreLogDevice, WriteFailureIsNeverSuccess) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  try {
    ScoreLog("/dev/full").appendLogLine(0, rec("A", 1, 200, 0));
    FAIL() << "no error";
  } catch (const ScoreLogError& e) {
    EXPECT_EQ(e.cause(), std::strerror(ENOSPC));
  }
}

// A disk that fills up mid-line: the partial line must not stay behind.
TEST_F(LogDir, WriteCutShortIsTakenBackOff) {
#ifdef _WIN32
  GTEST_SKIP() << "no file-size limit to set";
#else
  write("0|A|1|200|0\r\n");
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 20;  // room for 7 of the 13 bytes
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  bool threw = false;
  try {
    ScoreLog(path_).appendLogLine(1, rec("B", 1, 200, 0));
  } catch (const ScoreLogError&) {
    threw = true;
  }
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_TRUE(threw);
  EXPECT_EQ(contents(), "0|A|1|200|0\r\n");
#endif
}

TEST_F(LogDir, AppendIntoReadOnlyFolderThrows) {
  if (const char* why = readOnlyFolderIgnoredBecause(); *why != '\0') GTEST_SKIP() << why;
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_THROW(ScoreLog(path_).appendLogLine(0, rec("A", 1, 200, 0)), ScoreLogError);
}

TEST_F(LogDir, ReadTextEndsEveryLineWithCrLfAndCreatesMissingFile) {
  ScoreLog log(path_);
  EXPECT_EQ(log.readText(), "");
  EXPECT_TRUE(fs::exists(path_));
  write("0|A|1|200|0\r\n\r\n1|B|2|200|0\n2|C|3|200|0");
  EXPECT_EQ(log.readText(), "0|A|1|200|0\r\n\r\n1|B|2|200|0\r\n2|C|3|200|0\r\n");
}

TEST_F(LogDir, ReadTextFailsOnAFolder) {
  fs::create_directory(path_);
  // Opening a folder for reading may succeed; reading it must not.
  EXPECT_THROW(ScoreLog(path_).readText(), ScoreLogError);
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
  ScoreLog log(path_);
  log.saveText("1|B|2|200|0\r\n\r\nfree text");
  EXPECT_EQ(contents(), "1|B|2|200|0\r\n\r\nfree text\r\n");
  EXPECT_EQ(folderEntries(), std::vector<std::string>{"scores.log"});
  log.saveText("");
  EXPECT_EQ(contents(), "");
  EXPECT_TRUE(fs::exists(path_));
}

TEST_F(LogDir, SaveCreatesMissingLog) {
  ScoreLog(path_).saveText("0|A|1|200|0");
  EXPECT_EQ(contents(), "0|A|1|200|0\r\n");
}

TEST_F(LogDir, SaveKeepsPermissionsOfOldLog) {
  SKIP_ON_WINDOWS("no owner-only modes");
  write("x\r\n");
  fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write);
  ScoreLog(path_).saveText("y");
  EXPECT_EQ(fs::status(path_).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

class FailingRename : public ScoreLog {
 public:
  using ScoreLog::ScoreLog;
  std::string seenTemp;
  std::string seenTempBytes;

 protected:
  void replaceFile(const std::string& from, const std::string& to) override {
    seenTemp = from;
    std::ifstream in(from, std::ios::binary);
    seenTempBytes.assign(std::istreambuf_iterator<char>(in), {});
    throw ScoreLogError(to, "rename refused");
  }
};

TEST_F(LogDir, FailedRenameKeepsOldLogWholeAndRemovesTemporaryFile) {
  const std::string old = "0|A|1|200|0\r\n1|B|2|200|0\r\n";
  write(old);
  FailingRename log(path_);
  EXPECT_THROW(log.saveText("2|C|3|200|0\r\n"), ScoreLogError);
  EXPECT_EQ(contents(), old);
  // The new text was complete beside the log, in the same folder, before the rename.
  EXPECT_EQ(log.seenTempBytes, "2|C|3|200|0\r\n");
  EXPECT_EQ(fs::path(log.seenTemp).parent_path(), dir_);
  EXPECT_FALSE(fs::exists(log.seenTemp));
  EXPECT_EQ(folderEntries(), std::vector<std::string>{"scores.log"});
}

TEST_F(LogDir, SaveIntoReadOnlyFolderThrowsAndKeepsOldLog) {
  if (const char* why = readOnlyFolderIgnoredBecause(); *why != '\0') GTEST_SKIP() << why;
  write("0|A|1|200|0\r\n");
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_THROW(ScoreLog(path_).saveText("x"), ScoreLogError);
  EXPECT_EQ(contents(), "0|A|1|200|0\r\n");
}

TEST_F(LogDir, SaveOverAFolderThrowsAndCleansUp) {
  fs::create_directory(path_);
  EXPECT_THROW(ScoreLog(path_).saveText("x"), ScoreLogError);
  EXPECT_TRUE(fs::is_directory(path_));
  EXPECT_EQ(folderEntries(), std::vector<std::string>{"scores.log"});
}

// Quiz masters keep their games in folders named in their own language; on
// Windows only the wide file calls reach such a name.
TEST_F(LogDir, FolderNamedInCyrillicWorksForAppendSaveAndReplay) {
  const std::u8string name = u8"Игры 2026";
  const fs::path folder = dir_ / name;
  ASSERT_TRUE(fs::create_directory(folder));
  const std::string path = buzztest::utf8(folder / "scores.log");
  ScoreLog log(path);
  log.appendLogLine(0, rec(kSova, 1, 200, 3));
  log.appendLogLine(1, rec("B", 2, 200, 0));
  EXPECT_EQ(log.readText(), "0|" + kSova + "|1|200|3\r\n1|B|2|200|0\r\n");
  log.saveText("1|B|2|200|5\r\n");
  buzztest::RecordingSink sink;
  buzztest::CountingBeeper beeper;
  buzz::TeamTable table(sink, beeper);
  buzz::replayLog(table, path, nullptr, buzz::LogLineReader::IfMissing::Fail);
  EXPECT_EQ(table.row(1).score, 5);
  EXPECT_EQ(table.row(0).name, "");
  std::vector<fs::path> entries(fs::directory_iterator(folder), {});
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].filename(), fs::path("scores.log"));
}

}  // namespace
