// buzzpanel-log: shows what a score log replays to, or which of its lines the
// replay passes over, and reports the results of game records. Read-only: a
// missing file is an error, never created.

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>
#include <string_view>

#include "BuildInfo.h"
#include "ReportCommand.h"
#include "log/LogLine.h"
#include "log/LogLineReader.h"
#include "log/LogReplay.h"
#include "log/ReplayReporter.h"
#include "log/ScoreLogError.h"
#include "log/ScoreLogFormat.h"
#include "platform/FileSystem.h"
#include "teams/TeamRows.h"

namespace {

constexpr int kExitUsage = 2;
// The same status as a usage error: for show and check, 1 is left to mean that lines were skipped.
constexpr int kExitUnreadable = 2;

constexpr const char* kUsage =
    "usage: buzzpanel-log show  [FILE] [--teams N]\n"
    "       buzzpanel-log check [FILE] [--teams N]\n"
    "       buzzpanel-log report [RECORD...] --csv|--standings-csv|--html|--json|--pdf\n"
    "                     [-o FILE] [--lang ru|en] [--range N]\n"
    "       buzzpanel-log --help | --version\n"
    "FILE defaults to scores.log; N (1-8, default 8) is the number of active rows.\n"
    "show prints index|name|button|money|score for each named active row (names in UTF-8).\n"
    "check prints LINE: reason for each line the replay skips; exit 1 if any.\n"
    "report sums the game records (default game-record.jsonl) per team name into one\n"
    "table: CSV of the presses and verdicts or of the standings (';', UTF-8 with BOM),\n"
    "one HTML page, JSON or PDF; to FILE or stdout. Each game is named by its folder\n"
    "and start (Club/2026-12-20 19:05). N: questions per range of points (default 10).\n"
    "report exits 1 and writes no report when a record is damaged (FILE:LINE: reason),\n"
    "empty, or of a newer version; a torn last line, which a crash leaves, is only told.\n"
    "Exit status: 0 done; 1 as said above; 2 a wrong command line or a file that cannot\n"
    "be read; 3 (report) the output cannot be written.\n";

// Given to the replay by check alone. It prints each skipped line as it is met and counts them,
// and main turns the count into the exit status.
struct PrintSkips : buzz::ReplayReporter {
  int count = 0;
  void skipped(std::uint64_t line, const std::string& reason) override {
    ++count;
    std::printf("%llu: %s\n", static_cast<unsigned long long>(line), reason.c_str());
  }
};

// Returns the exit code so that main can write return usage(...). The text goes to stderr here,
// while --help prints it to stdout.
int usage(const char* problem) {
  std::fprintf(stderr, "buzzpanel-log: %s\n%s", problem, kUsage);
  return kExitUsage;
}

// Writing the number back and comparing it with the argument refuses what a scan might let
// through: "3x" and "03" both differ from "3". teams is set only on success, so the caller's
// default survives a refusal.
bool parseTeams(std::string_view text, int& teams) {
  const auto n = buzz::LogLine::scanInt(text);
  // The whole argument must be the number, unlike a log field.
  if (!n || text.empty() || std::to_string(*n) != text) return false;
  if (*n < 1 || *n > buzz::kTeamRows) return false;
  teams = *n;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage("no command given");
  const std::string_view command = argv[1];
  if (command == "--help" || command == "-h" || command == "help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (command == "--version") {
    std::printf("buzzpanel-log %s\n", buzz::kVersion);
    return 0;
  }
  // Drops the program name and the word "report"; runReport counts its arguments from 0.
  if (command == "report") return runReport(argc - 2, argv + 2);
  if (command != "show" && command != "check") return usage("unknown command");

  std::string file(buzz::kScoreLogFileName);
  bool fileGiven = false;
  int teams = buzz::kTeamRows;
  for (int i = 2; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--teams") {
      // The bound is tested first, so a "--teams" at the end of the line never reads past the
      // arguments.
      if (i + 1 >= argc || !parseTeams(argv[i + 1], teams)) return usage("--teams wants 1 to 8");
      ++i;
    } else if (arg.rfind("--teams=", 0) == 0) {
      // "--teams=" is 8 characters long. With nothing after it, the empty rest is refused by
      // parseTeams.
      if (!parseTeams(arg.substr(8), teams)) return usage("--teams wants 1 to 8");
    } else if (arg.size() > 1 && arg[0] == '-') {
      return usage("unknown option");
    } else if (!fileGiven) {
      file = std::string(arg);
      // A flag, not a comparison with the default name, so naming the default file explicitly
      // still counts as the one file allowed.
      fileGiven = true;
    } else {
      return usage("more than one file given");
    }
  }

  buzz::TeamRows rows;
  PrintSkips skips;
  try {
    buzz::LogLineReader reader(buzz::platformFileSystem(), file,
                               buzz::LogLineReader::IfMissing::Fail, buzz::kMaxReplayLineBytes);
    // show passes null and so prints nothing about skipped lines; both commands otherwise run the
    // same replay with the same number of teams.
    rows = buzz::replayRows(reader, rows, teams, command == "check" ? &skips : nullptr);
  } catch (const buzz::ScoreLogError& e) {
    std::fprintf(stderr, "buzzpanel-log: cannot read %s: %s\n", e.path().c_str(),
                 e.cause().c_str());
    return kExitUnreadable;
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "buzzpanel-log: cannot read %s: out of memory\n", file.c_str());
    return kExitUnreadable;
  }

  // The skips were already printed during the replay, so check has only its status left to give.
  if (command == "check") return skips.count > 0 ? 1 : 0;
  for (int i = 0; i < teams; ++i) {
    const buzz::TeamRecord& r = rows[static_cast<std::size_t>(i)];
    // Unnamed rows are left out but the index is not renumbered: with rows 0 and 2 named, the
    // output starts with 0 and 2.
    if (!r.named()) continue;
    // The log's line layout, the name in UTF-8 for the terminal.
    std::printf("%d|%s|%d|%d|%d\n", i, r.name.c_str(), static_cast<int>(r.button),
                static_cast<int>(r.money), static_cast<int>(r.score));
  }
  // Output may still sit in the buffer, so a failed write can first show up here; it then gives
  // status 2, not a false success.
  return std::fflush(stdout) == 0 ? 0 : kExitUnreadable;
}
