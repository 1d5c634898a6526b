// The score log against hostile files and folders: a read-only folder, a full
// disk, a log that is a directory, a log of binary garbage, and a 100 MB log.
// Each ends in a ScoreLogError or a clean skip of the bad lines; nothing
// crashes, hangs, or leaves the table or the old log half-changed.
//
// The read-only folder and the full disk are small tmpfs mounts when running
// as root (root ignores permission bits); without root the read-only folder
// falls back to permission bits and the full disk is skipped.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>

#include "log/LogReplay.h"
#include "log/ReplayReporter.h"
#include "log/ScoreLog.h"
#include "log/ScoreLogError.h"
#include "platform/Beeper.h"
#include "platform/FileSystem.h"
#include "support/FakePlatform.h"
#include "teams/TeamTable.h"

namespace fs = std::filesystem;

namespace {

struct CountingReporter : buzz::ReplayReporter {
  void skipped(std::uint64_t, const std::string&) override { ++skips; }
  std::uint64_t skips = 0;
};

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeFile(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

long maxRssKb() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_maxrss;
}

class BadFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (fs::temp_directory_path() / "badfiles.XXXXXX").string();
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    dir_ = templ;
    log_ = dir_ / "scores.log";
  }
  void TearDown() override {
    if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
    ::chmod(dir_.c_str(), 0700);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // A tmpfs of `kb` KiB over the test folder; false when not permitted.
  bool mountTmpfs(int kb) {
    const std::string opts = "size=" + std::to_string(kb) + "k,mode=0700";
    mounted_ = ::mount("tmpfs", dir_.c_str(), "tmpfs", 0, opts.c_str()) == 0;
    return mounted_;
  }
  bool remountReadOnly() {
    return ::mount("tmpfs", dir_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }

  fs::path dir_, log_;
  bool mounted_ = false;
  buzz::testing::FakeBeeper beeper_;
  buzz::FileSystem& fs_ = buzz::platformFileSystem();
};

// A log in a folder nobody may write to: every write fails, reading still works.
TEST_F(BadFiles, ReadOnlyFolder) {
  const std::string good = "0|Owls|1|200|3\r\n1|Foxes|2|200|5\r\n";
  if (::geteuid() == 0) {
    if (!mountTmpfs(256))
      GTEST_SKIP() << "running as root without mount: cannot make a folder read-only";
    writeFile(log_, good);
    ASSERT_TRUE(remountReadOnly());
  } else {
    writeFile(log_, good);
    ASSERT_EQ(::chmod(dir_.c_str(), 0555), 0);
    ASSERT_EQ(::chmod(log_.c_str(), 0444), 0);
  }

  buzz::ScoreLog log(log_.string(), fs_);
  buzz::TeamTable table(log, beeper_);
  buzz::replayLog(table, fs_, log_.string());  // reading is allowed
  EXPECT_EQ(table.row(1).score, 5);

  EXPECT_THROW(table.setTeamScore(1, 6, true), buzz::ScoreLogError);
  EXPECT_THROW(log.saveText("0|Owls|1|200|9\r\n"), buzz::ScoreLogError);
  EXPECT_EQ(readFile(log_), good);
  // The row whose line failed is put back: the table never shows what the log lacks.
  EXPECT_EQ(table.row(1).score, 5);

  // No log at all and none can be created: the start-up replay reports it and
  // leaves the table alone.
  buzz::TeamTable fresh(log, beeper_);
  fresh.setTeamName(0, "Keep", false);
  EXPECT_THROW(buzz::replayLog(fresh, fs_, (dir_ / "missing.log").string()), buzz::ScoreLogError);
  EXPECT_EQ(fresh.row(0).name, "Keep");
}

// A disk that fills up: each append either lands whole or fails with the log
// unchanged; a save fails with the old log whole and no leftover file.
TEST_F(BadFiles, FullDisk) {
  if (::geteuid() != 0 || !mountTmpfs(64)) GTEST_SKIP() << "needs root and mount for a small tmpfs";
  {
    // Leave the log two pages (of sixteen), so appends work for a while and
    // one of them runs out of space part-way.
    std::ofstream filler(dir_ / "filler", std::ios::binary);
    const std::string block(4096, 'x');
    for (int i = 0; i < 14 && filler.good(); ++i) filler << block << std::flush;
  }
  buzz::ScoreLog log(log_.string(), fs_);
  buzz::TeamTable table(log, beeper_);
  table.setTeamCount(8);
  std::string expected;
  bool failed = false;
  for (int n = 0; n < 2000 && !failed; ++n) {
    const std::string name =
        "Team" + std::to_string(n) + std::string(static_cast<std::size_t>(n % 50), 'n');
    try {
      table.setTeamName(n % 8, name, true);
      buzz::TeamRecord r = table.row(n % 8);
      expected += std::to_string(n % 8) + "|" + r.name + "|" + std::to_string(r.button) + "|" +
                  std::to_string(r.money) + "|" + std::to_string(r.score) + "\r\n";
    } catch (const buzz::ScoreLogError& e) {
      failed = true;
      std::cout << "full disk after " << n << " appends: " << e.what() << "\n";
    }
    ASSERT_EQ(readFile(log_), expected) << "append " << n;
  }
  ASSERT_TRUE(failed) << "the disk never filled up";

  EXPECT_THROW(log.saveText("0|Owls|1|200|9\r\n"), buzz::ScoreLogError);
  EXPECT_EQ(readFile(log_), expected);
  std::size_t entries = 0;
  for (const auto& e : fs::directory_iterator(dir_))
    entries += e.path() != log_ && e.path().filename() != "filler";
  EXPECT_EQ(entries, 0u) << "a failed save left a file behind";

  // Space again: the log takes appends, and a torn line (if any) stays apart.
  fs::remove(dir_ / "filler");
  table.setTeamScore(0, 42, true);
  buzz::TeamTable again(log, beeper_);
  buzz::replayLog(again, fs_, log_.string());
  EXPECT_EQ(again.row(0).score, 42);
}

// "scores.log" is a folder: every operation ends in an error naming it.
TEST_F(BadFiles, LogIsADirectory) {
  fs::create_directory(log_);
  buzz::ScoreLog log(log_.string(), fs_);
  buzz::TeamTable table(log, beeper_);
  table.setTeamName(0, "Keep", false);
  table.mutableRow(0).score = 4;

  try {
    buzz::replayLog(table, fs_, log_.string());
    FAIL() << "replay of a folder succeeded";
  } catch (const buzz::ScoreLogError& e) {
    EXPECT_EQ(e.path(), log_.string());
    EXPECT_FALSE(e.cause().empty());
  }
  EXPECT_EQ(table.row(0).name, "Keep");
  EXPECT_EQ(table.row(0).score, 4);
  EXPECT_THROW(table.setTeamScore(0, 5, true), buzz::ScoreLogError);
  EXPECT_THROW(log.readText(), buzz::ScoreLogError);
  EXPECT_THROW(log.saveText("0|A|1|2|3\r\n"), buzz::ScoreLogError);
  EXPECT_TRUE(fs::is_directory(log_));
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_)) ++entries;
  EXPECT_EQ(entries, 1u) << "a failed save left a file behind";
}

// Binary garbage with good lines among it: the good ones count, the rest is skipped.
TEST_F(BadFiles, BinaryGarbageLog) {
  std::mt19937 rng(5);
  std::string bytes;
  for (int i = 0; i < 64; ++i) {
    for (int j = 0; j < 16 * 1024; ++j) bytes += static_cast<char>(rng() & 0xFF);
    bytes += "\r\n" + std::to_string(i % 8) + "|Good" + std::to_string(i) + "|" +
             std::to_string(i % 8 + 1) + "|" + std::to_string(i) + "|" + std::to_string(i * 2) +
             "\r\n";
  }
  writeFile(log_, bytes);
  buzz::ScoreLog log(log_.string(), fs_);
  buzz::TeamTable table(log, beeper_);
  CountingReporter reporter;
  const auto t0 = std::chrono::steady_clock::now();
  buzz::replayLog(table, fs_, log_.string(), &reporter);
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0)
          .count();
  std::cout << "1 MB of garbage: " << reporter.skips << " lines skipped in " << ms << " ms\n";
  EXPECT_GT(reporter.skips, 0u);
  // The last good line of each row wins (rows 56..63 of the loop).
  for (int r = 0; r < 8; ++r) {
    const int i = 56 + r;
    EXPECT_EQ(table.row(r).name, "Good" + std::to_string(i));
    EXPECT_EQ(table.row(r).money, i);
    EXPECT_EQ(table.row(r).score, i * 2);
  }
  EXPECT_EQ(readFile(log_), bytes) << "the replay changed the file";
}

// A 100 MB log replays in bounded time and memory; so does one with no line end at all.
TEST_F(BadFiles, HundredMegabyteLogs) {
  constexpr std::size_t kTarget = 100u << 20;
  std::string chunk;
  std::size_t lines = 0;
  {
    std::ofstream out(log_, std::ios::binary);
    std::size_t size = 0;
    while (size < kTarget) {
      chunk.clear();
      for (int k = 0; k < 10000; ++k, ++lines) {
        const int row = static_cast<int>(lines % 8);
        chunk += std::to_string(row) + "|Team" + std::to_string(row) + "|" +
                 std::to_string(row + 1) + "|" + std::to_string(lines % 1000) + "|" +
                 std::to_string(lines) + "\r\n";
      }
      out << chunk;
      size += chunk.size();
    }
  }
  buzz::ScoreLog log(log_.string(), fs_);
  buzz::TeamTable table(log, beeper_);
  const long rss0 = maxRssKb();
  auto t0 = std::chrono::steady_clock::now();
  buzz::replayLog(table, fs_, log_.string());
  auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0)
          .count();
  std::cout << "100 MB log, " << lines << " lines: replayed in " << ms << " ms\n";
  for (int r = 0; r < 8; ++r) {
    // The last line of row r has the largest number congruent to r below `lines`.
    const std::size_t last = lines - 1 - ((lines - 1 - static_cast<std::size_t>(r)) % 8);
    EXPECT_EQ(table.row(r).score, static_cast<std::int32_t>(last));
    EXPECT_EQ(table.row(r).button, r + 1);
  }
  EXPECT_LT(ms, 60000);

  // One line of 100 MB: passed over as too long, without holding it.
  {
    std::ofstream out(log_, std::ios::binary | std::ios::trunc);
    const std::string block(1 << 20, 'z');
    for (int i = 0; i < 100; ++i) out << block;
    out << "\r\n3|After|4|5|6\r\n";
  }
  CountingReporter reporter;
  t0 = std::chrono::steady_clock::now();
  buzz::replayLog(table, fs_, log_.string(), &reporter);
  ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0)
           .count();
  const long grewKb = maxRssKb() - rss0;
  std::cout << "100 MB line: replayed in " << ms << " ms, peak memory grew " << grewKb / 1024
            << " MB\n";
  EXPECT_EQ(reporter.skips, 1u);
  EXPECT_EQ(table.row(3).name, "After");
  EXPECT_LT(ms, 60000);
  EXPECT_LT(grewKb, 64 * 1024) << "the replay held the long line";
}

}  // namespace
