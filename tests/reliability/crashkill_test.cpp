// Kills the console's core with SIGKILL at random moments of a game and of a
// protocol-page save, restarts it, and checks what the score log kept: every
// change reported as done is in the file, in order, each line whole; a save
// leaves either the old log or the new one; the game record beside the log
// holds every score change the log holds once the console has started again,
// also after a kill right between the log's line and the record's.
//
// CRASHKILL_KILLS sets the number of kills (default 50); crashkill.sh runs more.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "crashkill_texts.h"
#include "log/LogLine.h"
#include "log/LogLineReader.h"
#include "log/LogReplay.h"
#include "log/ScoreLog.h"
#include "log/StaleSaveFiles.h"
#include "platform/FileSystem.h"
#include "record/RecordReader.h"
#include "record/Results.h"
#include "support/FakeClock.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using buzz::testing::ChildProcess;

namespace {

int killCount() {
  const char* v = std::getenv("CRASHKILL_KILLS");
  return v != nullptr ? std::max(1, std::atoi(v)) : 50;
}

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Whole lines (ended by CR LF) and the torn rest after the last one.
struct Split {
  std::vector<std::string> lines;
  std::string tail;
};
Split splitLines(const std::string& bytes) {
  Split s;
  std::size_t at = 0;
  for (;;) {
    const auto end = bytes.find("\r\n", at);
    if (end == std::string::npos) break;
    s.lines.push_back(bytes.substr(at, end - at));
    at = end + 2;
  }
  s.tail = bytes.substr(at);
  return s;
}

// The rows as the driver prints them after its replay.
std::string replayedRows(const fs::path& log) {
  buzz::LogLineReader reader(buzz::platformFileSystem(), log.string(),
                             buzz::LogLineReader::IfMissing::Fail);
  const buzz::TeamRows rows = buzz::replayRows(reader, buzz::TeamRows{}, buzz::kTeamRows);
  std::string s;
  for (int i = 0; i < buzz::kTeamRows; ++i) {
    const auto& r = rows[static_cast<std::size_t>(i)];
    if (i > 0) s += ';';
    s += r.name + "/" + std::to_string(r.button) + "/" + std::to_string(r.money) + "/" +
         std::to_string(r.score);
  }
  return s;
}

// The results of lines: every team's points by range add up to its score,
// so no score change the record was given at start is missing from it (every
// game of the driver begins at 0: fresh names, or a reset).
void expectPointsAddUp(const std::vector<buzz::RecordLine>& lines, const std::string& where) {
  const buzz::Results r = buzz::computeResults(lines, "game");
  for (const buzz::TeamResult& t : r.standings) {
    std::int32_t sum = 0;
    for (const std::int32_t p : t.pointsByRange) sum += p;
    EXPECT_EQ(sum, t.score) << where << ": the points of " << t.name
                            << " miss a change the log holds";
  }
}

// The lines up to the last session's team lines: what the record held when
// the last start had brought it level with the log.
std::vector<buzz::RecordLine> asStarted(const std::vector<buzz::RecordLine>& lines) {
  std::size_t end = 0;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (std::holds_alternative<buzz::rec::Session>(lines[i])) end = i + 1;
  while (end < lines.size() && std::holds_alternative<buzz::rec::Team>(lines[end])) ++end;
  return {lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(end)};
}

class CrashKill : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (fs::temp_directory_path() / "crashkill.XXXXXX").string();
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    dir_ = templ;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path dir_;
  std::mt19937 rng_{20240611};
};

TEST_F(CrashKill, AcknowledgedChangesSurviveEveryKill) {
  const fs::path log = dir_ / "scores.log";
  const int kills = killCount();
  std::uint64_t acked = 0, unackedWhole = 0, torn = 0;
  std::vector<std::string> knownTorn;  // earlier torn tails, now lines of their own

  for (int k = 0; k < kills; ++k) {
    const Split before = splitLines(fs::exists(log) ? readFile(log) : std::string());
    const std::string expectedRows = fs::exists(log) ? replayedRows(log) : "";

    ChildProcess driver({CRASHKILL_DRIVER, "game", dir_.string(), std::to_string(k + 1)});
    const std::string first = driver.readLine(20s);
    ASSERT_EQ(first.rfind("resumed ", 0), 0u) << "kill " << k << ": driver said '" << first << "'";
    if (!expectedRows.empty()) {
      ASSERT_EQ(first.substr(8), expectedRows) << "kill " << k << ": resumed from another state";
    }
    std::uniform_int_distribution<int> delay(0, 60);
    auto lines =
        driver.readLines(std::chrono::steady_clock::now() + std::chrono::milliseconds(delay(rng_)));
    driver.kill();
    for (auto& l : driver.drain()) lines.push_back(std::move(l));
    ASSERT_FALSE(WIFEXITED(driver.wait())) << "the driver ended by itself";

    std::vector<std::string> acks;
    for (const auto& l : lines) {
      ASSERT_EQ(l.rfind("ack ", 0), 0u) << "unexpected output '" << l << "'";
      acks.push_back(l.substr(4));
    }
    acked += acks.size();

    const Split after = splitLines(readFile(log));
    std::size_t at = 0;
    // What was there stays as it was; a torn last line got its line end.
    for (; at < before.lines.size(); ++at) {
      ASSERT_LT(at, after.lines.size()) << "kill " << k << ": the log lost lines";
      ASSERT_EQ(after.lines[at], before.lines[at]) << "kill " << k << ": line " << at << " changed";
    }
    if (!before.tail.empty() && (!acks.empty() || after.lines.size() > at)) {
      ASSERT_LT(at, after.lines.size());
      ASSERT_EQ(after.lines[at], before.tail) << "kill " << k << ": torn line not closed";
      knownTorn.push_back(before.tail);
      ++at;
    }
    // Every acknowledged line, whole and in order, each on its own.
    for (std::size_t i = 0; i < acks.size(); ++i, ++at) {
      ASSERT_LT(at, after.lines.size())
          << "kill " << k << ": acknowledged line " << i << " missing: " << acks[i];
      ASSERT_EQ(after.lines[at], acks[i]) << "kill " << k << ": acknowledged line " << i;
    }
    // At most one change more: its append may have finished, or been cut off.
    const std::size_t extra = after.lines.size() - at;
    ASSERT_LE(extra, 1u) << "kill " << k << ": lines that were never acknowledged";
    if (extra == 1) {
      ASSERT_TRUE(after.tail.empty()) << "kill " << k << ": two unacknowledged lines";
      ASSERT_TRUE(buzz::LogLine::parse(after.lines[at]).has_value())
          << "kill " << k << ": unacknowledged line is damaged: " << after.lines[at];
      ++unackedWhole;
    }
    if (!after.tail.empty()) ++torn;
  }

  // The log as a whole: every line parses but the cut-off ones.
  const Split final = splitLines(readFile(log));
  for (const auto& l : final.lines) {
    if (std::find(knownTorn.begin(), knownTorn.end(), l) != knownTorn.end()) continue;
    EXPECT_TRUE(buzz::LogLine::parse(l).has_value()) << "damaged line: " << l;
  }
  std::cout << "crash-kill game: kills=" << kills << " acknowledged=" << acked
            << " whole-unacknowledged=" << unackedWhole << " torn=" << torn
            << " log-lines=" << final.lines.size() << "\n";
  EXPECT_GT(acked, static_cast<std::uint64_t>(kills)) << "the kills came too early to test much";
}

// The game record beside the log, killed with it: whole up to its last
// complete line, and after every restart it holds a score line for every
// acknowledged log line, each score change led by the verdict that made it.
TEST_F(CrashKill, RecordHoldsEveryVerdictTheLogHoldsAfterEveryKill) {
  const fs::path log = dir_ / "scores.log";
  const fs::path record = dir_ / "game-record.jsonl";
  const int kills = killCount();
  std::uint64_t verdicts = 0, tornRecords = 0;
  for (int k = 0; k < kills; ++k) {
    const std::string recordBefore = fs::exists(record) ? readFile(record) : std::string();
    const std::size_t logBefore = fs::exists(log) ? splitLines(readFile(log)).lines.size() : 0;
    ChildProcess driver({CRASHKILL_DRIVER, "game", dir_.string(), std::to_string(k + 1)});
    ASSERT_EQ(driver.readLine(20s).rfind("resumed ", 0), 0u) << "kill " << k;
    std::uniform_int_distribution<int> delay(0, 60);
    auto lines =
        driver.readLines(std::chrono::steady_clock::now() + std::chrono::milliseconds(delay(rng_)));
    driver.kill();
    for (auto& l : driver.drain()) lines.push_back(std::move(l));
    ASSERT_FALSE(WIFEXITED(driver.wait()));
    std::vector<buzz::LogLine> acks;
    for (const auto& l : lines) acks.push_back(*buzz::LogLine::parse(l.substr(4)));

    const std::string bytes = readFile(record);
    const buzz::RecordContents now = buzz::readGameRecord(buzz::platformFileSystem(), record);
    // Only a torn last line may fail to read.
    ASSERT_LE(now.skipped, now.tornTail ? 1u : 0u) << "kill " << k;
    if (now.tornTail) ++tornRecords;
    // The start brought the record level with the log the last kill left.
    expectPointsAddUp(asStarted(now.lines), "kill " + std::to_string(k));
    // Append-only but for the start's cut of a torn tail, or a reset's clear.
    const std::size_t kept = recordBefore.rfind('\n') + 1;
    // A clear in this run: the old lines are gone (a clear truncates), or in a
    // first run the last session line came when the driver's clock had moved
    // on from where every run starts it.
    const std::string head = R"({"ev":"session")";
    std::uint32_t lastSessionAt = 0;
    for (const auto& line : now.lines)
      if (const auto* s = std::get_if<buzz::rec::Session>(&line)) lastSessionAt = s->t;
    const bool cleared =
        bytes.compare(0, kept, recordBefore, 0, kept) != 0 ||
        (recordBefore.empty() && lastSessionAt != buzz::testing::FakeClock().nowTicks());
    if (cleared) {
      // Killed right after the clear, the new first line may be torn or missing.
      const std::size_t n = std::min(head.size(), bytes.size());
      ASSERT_EQ(bytes.compare(0, n, head, 0, n), 0) << "kill " << k << ": " << bytes.substr(0, 80);
    }

    // The score lines of this run, from the last session line on.
    std::vector<const buzz::rec::Score*> scores;
    std::size_t session = 0;
    for (std::size_t i = 0; i < now.lines.size(); ++i)
      if (std::holds_alternative<buzz::rec::Session>(now.lines[i])) session = i;
    std::array<std::int32_t, 8> score{};
    bool afterVerdict = false;
    for (std::size_t i = session; i < now.lines.size(); ++i) {
      const auto& line = now.lines[i];
      if (const auto* t = std::get_if<buzz::rec::Team>(&line)) score[t->row] = t->score;
      if (const auto* s = std::get_if<buzz::rec::Score>(&line)) {
        scores.push_back(s);
        // Only a reset (killed before it cleared the record) zeroes a score unasked.
        if (s->score != score[s->row] && s->score != 0) {
          EXPECT_TRUE(afterVerdict) << "kill " << k << ": a score changed without a verdict";
          ++verdicts;
        }
        score[s->row] = s->score;
        continue;
      }
      afterVerdict = std::holds_alternative<buzz::rec::VerdictLine>(line);
    }
    // The score lines since the last session line are the last acknowledged
    // log lines, or those and one more: the record is told before the
    // acknowledgement is printed. Without a reset's clear they are all of them.
    const auto matches = [&](std::size_t n) {
      if (n > acks.size() || n > scores.size()) return false;
      for (std::size_t i = 0; i < n; ++i) {
        const buzz::rec::Score& r = *scores[i];
        const buzz::LogLine& l = acks[acks.size() - n + i];
        if (r.row != l.index || r.score != l.score || r.money != l.money) return false;
      }
      return true;
    };
    const bool all = matches(scores.size());
    ASSERT_TRUE(all || (!scores.empty() && matches(scores.size() - 1)))
        << "kill " << k << ": the record's score lines are not the log's";
    if (!cleared) {
      ASSERT_GE(scores.size(), acks.size())
          << "kill " << k << ": acknowledged lines missing from the record";
    }
    ASSERT_LE(splitLines(readFile(log)).lines.size() - logBefore, acks.size() + 1) << "kill " << k;
  }
  // After the last restart, the results stand where the log stands.
  {
    ChildProcess driver({CRASHKILL_DRIVER, "game", dir_.string(), "0"});
    ASSERT_EQ(driver.readLine(20s).rfind("resumed ", 0), 0u);
    driver.kill();
    driver.drain();
    (void)driver.wait();
  }
  const buzz::RecordContents last = buzz::readGameRecord(buzz::platformFileSystem(), record);
  const buzz::Results results = buzz::computeResults(last.lines, "game");
  const std::string rows = replayedRows(log);
  for (const buzz::TeamResult& t : results.standings)
    EXPECT_NE(rows.find("/" + std::to_string(t.score)), std::string::npos) << t.name;
  expectPointsAddUp(asStarted(last.lines), "the last start");
  std::cout << "crash-kill record: kills=" << kills << " score-changes=" << verdicts
            << " torn-records=" << tornRecords << "\n";
  EXPECT_GT(verdicts, 0u);
}

// Killed right after a log line was synced, before the game record heard of
// it (the moment a verdict's "Да" reaches scores.log): the next start gives
// the record that line, marked recovered, in the change that wrote it, so the
// verdict has its points in every report.
TEST_F(CrashKill, RecordGetsTheLineAKillKeptFromIt) {
  const fs::path log = dir_ / "scores.log";
  const fs::path record = dir_ / "game-record.jsonl";
  const int kills = std::min(killCount(), 30);
  int verdicts = 0;
  for (int k = 0; k < kills; ++k) {
    const std::string where = "kill " + std::to_string(k);
    // A few lines in, so the kills fall on verdicts and registrations alike.
    const int dieAt = 1 + k % 7;
    ChildProcess driver({CRASHKILL_DRIVER, "game", dir_.string(), std::to_string(k + 1), "0",
                         std::to_string(dieAt)});
    ASSERT_EQ(driver.readLine(20s).rfind("resumed ", 0), 0u) << where;
    auto lines = driver.readLines(std::chrono::steady_clock::now() + 20s);
    const int status = driver.wait();
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << where << ": " << status;
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(dieAt - 1)) << where;
    const Split logLines = splitLines(readFile(log));
    ASSERT_TRUE(logLines.tail.empty()) << where;
    const auto landed = buzz::LogLine::parse(logLines.lines.back());
    ASSERT_TRUE(landed.has_value()) << where;

    ChildProcess resumed({CRASHKILL_DRIVER, "resume", dir_.string()});
    ASSERT_EQ(resumed.readLine(20s).rfind("resumed ", 0), 0u) << where;
    ASSERT_TRUE(WIFEXITED(resumed.wait())) << where;

    const buzz::RecordContents now = buzz::readGameRecord(buzz::platformFileSystem(), record);
    ASSERT_EQ(now.skipped, 0u) << where;
    expectPointsAddUp(now.lines, where);
    // Right before the new session: the landed line, recovered, when it
    // changed the row's score or money the record told.
    std::size_t session = now.lines.size();
    while (session > 0 && !std::holds_alternative<buzz::rec::Session>(now.lines[session - 1]))
      --session;
    ASSERT_GT(session, 0u) << where;
    const std::size_t at = session - 1;  // the new session line
    std::size_t from = at;               // the session before it
    while (from > 0 && !std::holds_alternative<buzz::rec::Session>(now.lines[from - 1])) --from;
    std::optional<std::size_t> recovered;
    for (std::size_t i = from; i < at; ++i) {
      const auto* s = std::get_if<buzz::rec::Score>(&now.lines[i]);
      if (s != nullptr && s->recovered) recovered = i;
    }
    std::optional<std::int32_t> was;  // the row's score the record told before
    for (std::size_t i = 0; i < (recovered ? *recovered : at); ++i) {
      if (const auto* t = std::get_if<buzz::rec::Team>(&now.lines[i]); t && t->row == landed->index)
        was = t->score;
      if (const auto* s = std::get_if<buzz::rec::Score>(&now.lines[i]);
          s && s->row == landed->index)
        was = s->score;
    }
    if (!recovered) continue;  // the line changed no score (a name, a button)
    ASSERT_EQ(*recovered, at - 1) << where
                                  << ": the recovered line is not the last before the start";
    const auto& line = std::get<buzz::rec::Score>(now.lines[*recovered]);
    EXPECT_EQ(line.row, landed->index) << where;
    EXPECT_EQ(line.score, landed->score) << where;
    EXPECT_EQ(line.money, landed->money) << where;
    // A verdict's line: the verdict has the points it gave.
    if (*recovered > 0 &&
        std::holds_alternative<buzz::rec::VerdictLine>(now.lines[*recovered - 1])) {
      ++verdicts;
      const buzz::Results r = buzz::computeResults(now.lines, "game");
      const buzz::ResultEvent* given = nullptr;
      for (const buzz::ResultEvent& e : r.events)
        if (e.kind == buzz::ResultEvent::Kind::Verdict) given = &e;
      ASSERT_NE(given, nullptr) << where;
      ASSERT_TRUE(was.has_value()) << where;
      EXPECT_EQ(given->points, landed->score - *was) << where;
      EXPECT_NE(given->points, 0) << where << ": a verdict of \"Своя Игра\" always scores";
    }
  }
  std::cout << "crash-kill record catch-up: kills=" << kills << " verdicts=" << verdicts << "\n";
  EXPECT_GT(verdicts, 0) << "no kill fell on a verdict";
}

// "resumed|state <rows> <undo> <redo>": the rows and the two stack depths.
struct UndoState {
  std::string rows;
  long undo = -1;
  long redo = -1;
};
UndoState parseState(const std::string& line) {
  UndoState s;
  std::istringstream in(line.substr(line.find(' ') + 1));
  // Names hold no spaces here; the rows come first, then the two depths.
  in >> s.rows >> s.undo >> s.redo;
  return s;
}

TEST_F(CrashKill, UndoGoesOnWhereItWasAfterEveryKill) {
  const fs::path log = dir_ / "scores.log";
  const int kills = killCount();
  UndoState last;        // the last state the driver reported whole
  std::string inFlight;  // the operation it had begun when killed, if any
  long undos = 0, redos = 0;
  for (int k = 0; k < kills; ++k) {
    // Read before the driver starts: it writes on as soon as it has resumed.
    const std::string expectedRows = fs::exists(log) ? replayedRows(log) : "";
    ChildProcess driver({CRASHKILL_DRIVER, "undo", dir_.string(), std::to_string(k + 7)});
    const std::string first = driver.readLine(20s);
    ASSERT_EQ(first.rfind("resumed ", 0), 0u) << "kill " << k << ": driver said '" << first << "'";
    const UndoState resumed = parseState(first);
    // The rows are always what the log replays to.
    if (!expectedRows.empty()) {
      ASSERT_EQ(resumed.rows, expectedRows) << "kill " << k;
    }
    if (k > 0) {
      const bool same = resumed.undo == last.undo && resumed.redo == last.redo;
      bool after = false;
      if (inFlight == "undo")
        after = resumed.undo == last.undo - 1 && resumed.redo == last.redo + 1;
      if (inFlight == "redo")
        after = resumed.undo == last.undo + 1 && resumed.redo == last.redo - 1;
      // A change may have landed in part: each of its lines then counts alone.
      if (inFlight == "change") after = resumed.undo > last.undo && resumed.redo == 0;
      ASSERT_TRUE(same || after) << "kill " << k << ": was " << last.undo << "/" << last.redo
                                 << " with '" << inFlight << "' under way, resumed " << resumed.undo
                                 << "/" << resumed.redo;
    }
    last = resumed;
    inFlight.clear();
    std::uniform_int_distribution<int> delay(0, 80);
    auto lines =
        driver.readLines(std::chrono::steady_clock::now() + std::chrono::milliseconds(delay(rng_)));
    driver.kill();
    for (auto& l : driver.drain()) lines.push_back(std::move(l));
    for (const auto& l : lines) {
      if (l.rfind("op ", 0) == 0) {
        inFlight = l.substr(3);
        undos += inFlight == "undo";
        redos += inFlight == "redo";
      } else {
        ASSERT_EQ(l.rfind("state ", 0), 0u) << "unexpected output '" << l << "'";
        last = parseState(l);
        inFlight.clear();
      }
    }
  }
  std::cout << "crash-kill undo: kills=" << kills << " undos=" << undos << " redos=" << redos
            << "\n";
  EXPECT_GT(undos, 0);
}

TEST_F(CrashKill, SaveLeavesTheOldLogOrTheNewOne) {
  const fs::path log = dir_ / "scores.log";
  const std::string a = buzz::ScoreLog::fileBytesFromEditorText(
      buzz::testing::editedLog('A', buzz::testing::kEditedLinesA));
  const std::string b = buzz::ScoreLog::fileBytesFromEditorText(
      buzz::testing::editedLog('B', buzz::testing::kEditedLinesB));
  { std::ofstream(log, std::ios::binary) << b; }

  const int kills = killCount();
  int saves = 0, midSave = 0;
  for (int k = 0; k < kills; ++k) {
    ChildProcess driver({CRASHKILL_DRIVER, "save", dir_.string(), "0"});
    std::uniform_int_distribution<int> delay(0, 200);
    auto lines =
        driver.readLines(std::chrono::steady_clock::now() + std::chrono::milliseconds(delay(rng_)));
    driver.kill();
    for (auto& l : driver.drain()) lines.push_back(std::move(l));
    saves += static_cast<int>(lines.size());

    const std::string now = readFile(log);
    ASSERT_TRUE(now == a || now == b) << "kill " << k << ": the log is neither the old nor the new"
                                      << " one (" << now.size() << " bytes)";
    // The last save reported done is the floor: the file is it, or the next one.
    const std::string lastDone = lines.empty() ? "" : lines.back();
    if (lastDone == "saved A" && now == b) ++midSave;
    if (lastDone == "saved B" && now == a) ++midSave;
  }
  std::size_t leftovers = 0;
  for (const auto& e : fs::directory_iterator(dir_)) leftovers += e.path() != log;
  // Every driver has been killed and waited for: the start-up sweep takes
  // every file they left, and only those.
  const std::string before = readFile(log);
  EXPECT_EQ(buzz::removeStaleSaveFiles(buzz::platformFileSystem(), log.string()), leftovers);
  EXPECT_EQ(readFile(log), before);
  std::size_t after = 0;
  for (const auto& e : fs::directory_iterator(dir_)) after += e.path() != log;
  EXPECT_EQ(after, 0u);
  std::cout << "crash-kill save: kills=" << kills << " saves=" << saves
            << " renamed-but-unreported=" << midSave << " leftover-temp-files=" << leftovers
            << "\n";
}

}  // namespace
