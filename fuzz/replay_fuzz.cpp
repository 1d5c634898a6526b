// Feeds arbitrary bytes to the score-log replay as a stream held in memory
// (a file on disk costs ten times the replay), and checks what a replayed
// table must satisfy whatever the log held:
//  - positive buttons are unique among the rows;
//  - each row written back as a log line reads as the same row;
//  - the line cutter and the parser agree on every line;
//  - skipped lines are reported once each, in order, with their numbers;
//  - none of this depends on where the reader's reads happen to end.
// The first two bytes choose the read size and the line limit; the rest is
// the log.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/Beeper.h"
#include "log/LogLine.h"
#include "log/LogLineReader.h"
#include "log/LogReplay.h"
#include "log/LogSink.h"
#include "log/ReplayReporter.h"
#include "log/ScoreLogError.h"
#include "log/ScoreLogFormat.h"
#include "teams/TeamTable.h"

namespace {

struct NoLog : buzz::LogSink {
  void appendLogLine(int, const buzz::TeamRecord&) override { std::abort(); }  // replay never logs
};
struct NoBeep : buzz::Beeper {
  void beep(buzz::BeepKind) override { std::abort(); }  // replay never beeps
};

void check(bool ok) {
  if (!ok) std::abort();
}

void checkCutAgreesWithParse(std::string_view text) {
  buzz::LogLine::Fields fields;
  const auto fault = buzz::LogLine::cut(text, fields, true);
  const auto parsed = buzz::LogLine::parse(text);
  check((fault == buzz::LogLine::Fault::None) == parsed.has_value());
  if (text.find('\0') == std::string_view::npos) {
    buzz::LogLine::Fields fast;
    check(buzz::LogLine::cut(text, fast, false) == fault);
  }
  if (!parsed) return;
  check(parsed->index == fields.index && parsed->name == fields.name &&
        parsed->button == fields.button && parsed->money == fields.money &&
        parsed->score == fields.score);
  // A parsed line written out again parses to the same fields.
  buzz::TeamRecord r;
  r.name = parsed->name;
  r.button = parsed->button;
  r.money = parsed->money;
  r.score = parsed->score;
  const auto again = buzz::LogLine::parse(buzz::LogLine::format(parsed->index, r));
  check(again && again->index == parsed->index && again->name == parsed->name &&
        again->button == parsed->button && again->money == parsed->money &&
        again->score == parsed->score);
}

// Skipped lines come in file order, each once, each with a reason.
struct OrderedReporter : buzz::ReplayReporter {
  std::uint64_t last = 0;
  std::uint64_t count = 0;
  void skipped(std::uint64_t lineNumber, const std::string& reason) override {
    check(lineNumber > last && !reason.empty());
    last = lineNumber;
    ++count;
  }
};

// Returns how many lines were skipped.
std::uint64_t replayBytes(buzz::TeamTable& table, std::string_view bytes, std::size_t maxLine,
                          std::size_t chunk) {
  std::FILE* f = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
  if (f == nullptr) std::abort();
  buzz::LogLineReader reader(f, "fuzz input", maxLine, chunk);
  OrderedReporter reporter;
  try {
    buzz::replayLog(table, reader, &reporter);
  } catch (const buzz::ScoreLogError&) {
    std::abort();  // a buffer never fails to read
  }
  return reporter.count;
}

bool sameRows(const buzz::TeamTable& a, const buzz::TeamTable& b) {
  for (int i = 0; i < buzz::TeamTable::kRows; ++i) {
    const auto& x = a.row(i);
    const auto& y = b.row(i);
    if (x.name != y.name || x.button != y.button || x.money != y.money || x.score != y.score)
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  NoLog log;
  NoBeep beep;
  const std::size_t smallChunk = 1 + data[0] % 64;
  // 255 stands for the console's own limit, so its path is fuzzed too.
  const std::size_t maxLine = data[1] == 255 ? buzz::kMaxReplayLineBytes : data[1];
  const std::string_view body(reinterpret_cast<const char*>(data + 2), size - 2);
  checkCutAgreesWithParse(body);

  // Read whole, as the console reads a log smaller than one of its reads,
  // then a few bytes at a time: the table must not tell the difference.
  buzz::TeamTable first(log, beep);
  const auto whole = replayBytes(first, body, maxLine, body.size() + 1);
  buzz::TeamTable shifted(log, beep);
  const auto pieces = replayBytes(shifted, body, maxLine, smallChunk);
  check(sameRows(first, shifted));
  check(whole == pieces);

  for (int i = 0; i < buzz::TeamTable::kRows; ++i) {
    for (int j = i + 1; j < buzz::TeamTable::kRows; ++j) {
      const auto b = first.row(i).button;
      check(b <= 0 || b != first.row(j).button);
    }
  }

  // Written back, each row's line reads as that row again: with the buttons
  // unique, replaying these lines would give the same table.
  for (int i = 0; i < buzz::TeamTable::kRows; ++i) {
    const auto& a = first.row(i);
    const auto b = buzz::LogLine::parse(buzz::LogLine::format(i, a));
    check(b && b->index == i && b->name == a.name && b->button == a.button && b->money == a.money &&
          b->score == a.score);
  }
  return 0;
}
