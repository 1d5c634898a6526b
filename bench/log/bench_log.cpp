// Measures the score log beside the plainest code that does the same I/O, in
// the same run, and prints ratios.
//   bench-log [FOLDER] [--lines N] [--appends N]
// FOLDER (default: the system temp folder) should be on the disk the console
// uses: synced appends cost what that disk's flush costs.

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "log/LogLine.h"
#include "log/LogLineReader.h"
#include "log/LogReplay.h"
#include "log/ScoreLog.h"
#include "log/ScoreLogFormat.h"
#include "platform/FileSystem.h"
#include "teams/TeamRows.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// CPU time of this thread: the replay reads a cached file, so this is its
// cost, and it stays put while other work shares the machine.
double cpuNow() {
  timespec ts{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Best of the rounds: other work on the machine only ever adds time.
double best(const std::vector<double>& v) {
  return *std::min_element(v.begin(), v.end());
}

// Team names as the table holds them (UTF-8); the log gets them in Windows-1251.
const char* const kNames[] = {"Сова",    "Кошки", "Team Seven", "Знатоки из Твери",
                              "Бегемот", "A",     "Omega-3",    "Физтех"};

// A long game as the console logs it: eight named teams holding their
// buttons; each line one team's score or money changing, now and then a
// button moving to another team.
std::string makeGameLog(long lines) {
  std::mt19937 rng(12345);
  std::vector<buzz::TeamRecord> rows(8);
  for (int i = 0; i < 8; ++i) rows[static_cast<std::size_t>(i)] = {kNames[i], i + 1, 200, 0};
  std::string text;
  text.reserve(static_cast<std::size_t>(lines) * 24);
  for (long n = 0; n < lines; ++n) {
    const int i = static_cast<int>(rng() % 8);
    buzz::TeamRecord& r = rows[static_cast<std::size_t>(i)];
    if (rng() % 100 == 0) {
      r.button = static_cast<int>(rng() % 12) + 1;
    } else if (rng() % 2 == 0) {
      r.score += static_cast<int>(rng() % 3) - 1;
    } else {
      r.money = static_cast<int>(rng() % 400);
    }
    text += buzz::LogLine::format(i, r);
    text += "\r\n";
  }
  return text;
}

// Every field random on every line: names, buttons and number lengths change
// from line to line, which is the hard case for a parser's branches.
std::string makeRandomLog(long lines) {
  std::mt19937 rng(12345);
  std::string text;
  text.reserve(static_cast<std::size_t>(lines) * 28);
  for (long n = 0; n < lines; ++n) {
    buzz::TeamRecord r;
    r.name = rng() % 5 == 0 ? "" : kNames[rng() % 8];
    r.button = static_cast<int>(rng() % 13);
    r.money = static_cast<int>(rng() % 400) - 50;
    r.score = static_cast<int>(rng() % 60);
    text += buzz::LogLine::format(static_cast<int>(rng() % 8), r);
    text += "\r\n";
  }
  return text;
}

long getlineLoop(const std::string& path, std::size_t& bytes) {
  std::ifstream in(path, std::ios::binary);
  std::string line;
  long n = 0;
  while (std::getline(in, line)) {
    bytes += line.size();
    ++n;
  }
  return n;
}

// Replay against getline over the same file, warm cache, alternating rounds.
void measureReplay(const char* label, const std::string& text, const std::string& logPath,
                   std::size_t& sink) {
  std::ofstream(logPath, std::ios::binary | std::ios::trunc) << text;
  long lines = 0;
  getlineLoop(logPath, sink);  // warm the page cache
  std::vector<double> bare, reader, replay;
  buzz::FileSystem& files = buzz::platformFileSystem();
  for (int round = 0; round < 7; ++round) {
    double t0 = cpuNow();
    lines = getlineLoop(logPath, sink);
    bare.push_back(cpuNow() - t0);
    t0 = cpuNow();
    {
      buzz::LogLineReader in(files, logPath, buzz::LogLineReader::IfMissing::Fail);
      std::string_view line;
      while (in.next(line) == buzz::LogLineReader::Result::Line) sink += line.size();
    }
    reader.push_back(cpuNow() - t0);
    t0 = cpuNow();
    buzz::LogLineReader in(files, logPath, buzz::LogLineReader::IfMissing::Fail,
                           buzz::kMaxReplayLineBytes);
    const buzz::TeamRows rows = buzz::replayRows(in, buzz::TeamRows{}, buzz::kTeamRows);
    replay.push_back(cpuNow() - t0);
    sink += static_cast<std::size_t>(rows[0].score);
  }
  const double bareS = best(bare), readerS = best(reader), replayS = best(replay);
  std::printf(
      "replay, %s, %ld lines (%.1f MB): getline loop %.3f s CPU, replayRows %.3f s CPU, "
      "ratio %.2fx\n",
      label, lines, static_cast<double>(text.size()) / 1e6, bareS, replayS, replayS / bareS);
  std::printf("  of which reading lines alone (LogLineReader) %.3f s, ratio %.2fx\n", readerS,
              readerS / bareS);
}

void bareAppend(const std::string& path, const std::string& line) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0 || ::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size()) ||
      ::fsync(fd) != 0) {
    std::perror("bare append");
    std::exit(1);
  }
  ::close(fd);
}

}  // namespace

int main(int argc, char** argv) {
  fs::path folder = fs::temp_directory_path();
  long lines = 1'000'000;
  long appends = 300;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--lines" && i + 1 < argc) {
      lines = std::atol(argv[++i]);
    } else if (a == "--appends" && i + 1 < argc) {
      appends = std::atol(argv[++i]);
    } else {
      folder = a;
    }
  }
  std::string tmpl = (folder / "bench-log-XXXXXX").string();
  if (::mkdtemp(tmpl.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const fs::path dir = tmpl;

  const std::string logPath = (dir / "scores.log").string();
  std::size_t sink = 0;
  measureReplay("game-like log", makeGameLog(lines), logPath, sink);
  measureReplay("random fields", makeRandomLog(lines), logPath, sink);

  // Synced appends, each its own open/write/fsync/close, alternating rounds.
  const std::string bareLog = (dir / "bare.log").string();
  const std::string ourLog = (dir / "ours.log").string();
  buzz::FileSystem& files = buzz::platformFileSystem();
  buzz::ScoreLog log(ourLog, files);
  buzz::TeamRecord row{"Сова", 5, 200, 3};
  const std::string line = buzz::LogLine::format(2, row) + "\r\n";
  std::vector<double> bareCost, ourCost;
  const long perRound = std::max(1L, appends / 3);
  for (int round = 0; round < 3; ++round) {
    auto t0 = Clock::now();
    for (long i = 0; i < perRound; ++i) bareAppend(bareLog, line);
    bareCost.push_back(seconds(Clock::now() - t0) / static_cast<double>(perRound));
    t0 = Clock::now();
    for (long i = 0; i < perRound; ++i) log.appendLogLine(2, row);
    ourCost.push_back(seconds(Clock::now() - t0) / static_cast<double>(perRound));
  }
  const double bareA = best(bareCost), ourA = best(ourCost);  // seconds per append
  std::printf("synced appends (%ld each): bare loop %.0f/s, ScoreLog %.0f/s, ratio %.2fx\n",
              perRound * 3, 1 / bareA, 1 / ourA, bareA / ourA);
  std::printf("(folder %s; checksum %zu)\n", folder.string().c_str(), sink);

  std::error_code ec;
  fs::remove_all(dir, ec);
  return 0;
}
