// The game record beside the score log, in the same run:
//   - a verdict as the console makes it: the score log's synced append alone
//     (the baseline), then the same append with the record's lines of the
//     press, its judgement, the verdict and the score; and the record's sync
//     when the next question starts;
//   - reports of a 1,000-question tournament (five records of 200) beside
//     reading the records alone.
// The files go to BENCH_RECORD_DIR (default: the system temp folder), which
// should be on the console's disk: the log's append waits for its flush.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/GameFact.h"
#include "engine/GameSnapshot.h"
#include "log/ScoreLog.h"
#include "platform/FileSystem.h"
#include "record/GameRecord.h"
#include "record/RecordCodec.h"
#include "record/RecordReader.h"
#include "record/Reports.h"
#include "record/Results.h"
#include "support/FakeClock.h"

namespace fs = std::filesystem;

namespace {

fs::path benchDir() {
  const char* d = std::getenv("BENCH_RECORD_DIR");
  fs::path p = d != nullptr ? fs::path(d) : fs::temp_directory_path();
  p /= "bench-record." + std::to_string(::getpid());
  fs::create_directories(p);
  return p;
}

buzz::TeamLines teams() {
  buzz::TeamLines rows;
  const char* names[] = {"Сова",    "Кошки", "Team Seven", "Знатоки из Твери",
                         "Бегемот", "A",     "Omega-3",    "Физтех"};
  for (int i = 0; i < 8; ++i) rows[static_cast<std::size_t>(i)] = {names[i], i + 1, 200, 0};
  return rows;
}

// One press of row, as the engine reports it when the verdict box opens.
buzz::fact::PressJudged judged(int row, std::uint32_t t) {
  buzz::fact::PressJudged f;
  f.row = row;
  f.reactionMs = 312;
  buzz::PressRecord p;
  p.row = row;
  p.button = row + 1;
  p.ticks = t;
  p.consoleTicks = t;
  p.event = 1;
  p.eligible = true;
  p.judged = true;
  f.presses.record(p);
  return f;
}

void BM_VerdictLogOnly(benchmark::State& state) {
  const fs::path dir = benchDir();
  buzz::ScoreLog log((dir / "scores.log").string(), buzz::platformFileSystem());
  buzz::TeamRecord row{"Сова", 1, 200, 0};
  for (auto _ : state) {
    ++row.score;
    log.appendLogLine(0, row);
  }
  fs::remove_all(dir);
}

// A record on the real file system, opened on eight teams, in a folder of its own.
struct RecordOnDisk {
  RecordOnDisk()
      : dir(benchDir()),
        record((dir / "game-record.jsonl").string(), buzz::platformFileSystem(), clock, out,
               "brainring") {
    snap.teams = teams();
    record.open(snap.teams, 8);
  }
  ~RecordOnDisk() { fs::remove_all(dir); }
  fs::path dir;
  buzz::testing::FakeClock clock;
  std::ostringstream out;
  buzz::GameRecord record;
  buzz::GameSnapshot snap;
};

void BM_VerdictLogAndRecord(benchmark::State& state) {
  RecordOnDisk disk;
  buzz::ScoreLog log((disk.dir / "scores.log").string(), buzz::platformFileSystem());
  buzz::GameRecord& record = disk.record;
  const buzz::GameSnapshot& snap = disk.snap;
  buzz::TeamRecord row{"Сова", 1, 200, 0};
  std::uint32_t t = 0;
  for (auto _ : state) {
    t += 10000;
    ++row.score;
    // What one verdict adds: the press judged, the verdict, then its log line.
    record.onFact(judged(0, t), snap);
    record.onFact(buzz::fact::VerdictGiven{0, buzz::Verdict::Yes}, snap);
    log.appendLogLine(0, row);
    record.lineAppended(0, row.score, row.money);
    record.changeDone();
  }
}

// The two verdicts above, paired: each iteration makes one of each, in turns
// of order, so both meet the same disk and the same neighbours; the counters
// are the medians of each kind and the median of their ratios per pair.
void BM_VerdictPaired(benchmark::State& state) {
  RecordOnDisk disk;
  buzz::ScoreLog bare((disk.dir / "bare.log").string(), buzz::platformFileSystem());
  buzz::ScoreLog log((disk.dir / "scores.log").string(), buzz::platformFileSystem());
  buzz::TeamRecord row{"Сова", 1, 200, 0};
  std::uint32_t t = 0;
  std::vector<double> alone, with, ratio;
  const auto timed = [](auto&& f) {
    const auto a = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - a).count();
  };
  for (auto _ : state) {
    t += 10000;
    ++row.score;
    const auto logOnly = [&] { bare.appendLogLine(0, row); };
    const auto withRecord = [&] {
      disk.record.onFact(judged(0, t), disk.snap);
      disk.record.onFact(buzz::fact::VerdictGiven{0, buzz::Verdict::Yes}, disk.snap);
      log.appendLogLine(0, row);
      disk.record.lineAppended(0, row.score, row.money);
      disk.record.changeDone();
    };
    double a = 0, b = 0;
    if (alone.size() % 2 == 0) {
      a = timed(logOnly);
      b = timed(withRecord);
    } else {
      b = timed(withRecord);
      a = timed(logOnly);
    }
    alone.push_back(a);
    with.push_back(b);
    ratio.push_back(b / a);
  }
  const auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  state.counters["log_only_us"] = median(alone);
  state.counters["with_record_us"] = median(with);
  state.counters["ratio"] = median(ratio);
}

// The record's own flush: each new question syncs the lines of the one before
// ("Вопрос", not the verdict, waits for it).
void BM_QuestionStartRecordSync(benchmark::State& state) {
  RecordOnDisk disk;
  for (auto _ : state) {
    disk.record.onFact(buzz::fact::VerdictGiven{0, buzz::Verdict::Yes}, disk.snap);
    disk.record.onFact(buzz::fact::QuestionStarted{}, disk.snap);
  }
}

// A 200-question game of eight teams as its record's lines.
std::vector<buzz::RecordLine> game(unsigned seed) {
  std::vector<buzz::RecordLine> lines;
  const buzz::TeamLines rows = teams();
  lines.push_back(buzz::rec::Session{"multibrain", 0, buzz::kRecordVersion, ""});
  for (int i = 0; i < 8; ++i) {
    const auto& r = rows[static_cast<std::size_t>(i)];
    lines.push_back(buzz::rec::Team{i, r.name, r.button, 0, 200});
  }
  std::int32_t score[8] = {};
  std::uint64_t step = 1;
  std::uint32_t t = 0;
  for (std::uint64_t q = 1; q <= 200; ++q) {
    t += 600000;
    lines.push_back(buzz::rec::Question{q, "1", false, t});
    lines.push_back(buzz::rec::Signal{q, 60, t});
    for (std::uint32_t e = 1; e <= 3; ++e) {
      const int row = static_cast<int>((seed * 7 + q * 3 + e) % 8);
      const std::int64_t reaction = static_cast<std::int64_t>((seed + q * 131 + e * 977) % 40000);
      lines.push_back(buzz::rec::Press{q, row, rows[static_cast<std::size_t>(row)].name, row + 1,
                                       "box", t + static_cast<std::uint32_t>(reaction), e, true,
                                       false, reaction});
    }
    const int row = static_cast<int>((seed * 7 + q * 3 + 1) % 8);
    const std::string& name = rows[static_cast<std::size_t>(row)].name;
    lines.push_back(buzz::rec::Judged{q, row, name, buzz::PressKind::Answer, 1, 1, 312u});
    const bool right = (q + seed) % 3 != 0;
    lines.push_back(
        buzz::rec::VerdictLine{q, row, name, right ? buzz::Verdict::Yes : buzz::Verdict::No});
    if (right) score[row] += 1;
    lines.push_back(
        buzz::rec::Score{q, row, name, score[row], 200, buzz::rec::Cause::Change, step++});
  }
  return lines;
}

struct Tournament {
  Tournament() {
    dir = benchDir();
    for (unsigned g = 0; g < 5; ++g) {
      const fs::path p = dir / ("game-" + std::to_string(g + 1) + ".jsonl");
      std::ofstream f(p, std::ios::binary);
      for (const auto& line : game(g)) f << buzz::encodeRecordLine(line);
      paths.push_back(p.string());
    }
  }
  ~Tournament() { fs::remove_all(dir); }
  fs::path dir;
  std::vector<std::string> paths;
};

// Baseline: the five records read into lines with std::getline, nothing more.
void BM_TournamentReadLines(benchmark::State& state) {
  const Tournament tour;
  for (auto _ : state) {
    std::size_t n = 0;
    for (const std::string& p : tour.paths) {
      std::ifstream f(p, std::ios::binary);
      std::string line;
      while (std::getline(f, line)) n += line.size();
    }
    benchmark::DoNotOptimize(n);
  }
}

void BM_TournamentReport(benchmark::State& state) {
  const Tournament tour;
  const auto kind = state.range(0);
  for (auto _ : state) {
    std::vector<buzz::Results> games;
    for (const std::string& p : tour.paths)
      games.push_back(
          buzz::computeResults(buzz::readGameRecord(buzz::platformFileSystem(), p).lines, p));
    const buzz::Results all = buzz::sumResults(games);
    std::string text = kind == 0   ? buzz::csvReport(all, buzz::ReportLanguage::Russian)
                       : kind == 1 ? buzz::htmlReport(all, buzz::ReportLanguage::Russian)
                                   : buzz::jsonReport(all);
    benchmark::DoNotOptimize(text);
  }
  state.SetLabel(kind == 0 ? "csv" : kind == 1 ? "html" : "json");
}

}  // namespace

BENCHMARK(BM_VerdictLogOnly)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_VerdictLogAndRecord)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_VerdictPaired)->Unit(benchmark::kMicrosecond)->MinTime(4.0);
BENCHMARK(BM_QuestionStartRecordSync)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_TournamentReadLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TournamentReport)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
