// Feeds arbitrary bytes to the score-log replay as a file held in memory
// (a file on disk costs ten times the replay), and checks what replayed rows
// must satisfy whatever the log held:
//  - positive buttons are unique among the rows;
//  - each row written back as a log line reads as the same row;
//  - the line cutter and the parser agree on every line, and so do the
//    replay's cut of the console's own lines and the line cutter;
//  - skipped lines are reported once each, in order, with their numbers;
//  - none of this depends on where the reader's reads happen to end.
// The first two bytes choose the read size and the line limit; the rest is
// the log.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "log/LogLine.h"
#include "log/LogLineReader.h"
#include "log/LogReplay.h"
#include "log/PlainLine.h"
#include "log/ReplayReporter.h"
#include "log/ScoreLogError.h"
#include "log/ScoreLogFormat.h"
#include "platform/MemoryFile.h"
#include "teams/TeamRows.h"
#include "text/Cp1251.h"

namespace {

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
  if (!parsed) {
    check(parsed.error().code == fault);
    return;
  }
  check(parsed->index == fields.index && parsed->name == fields.name &&
        parsed->button == fields.button && parsed->money == fields.money &&
        parsed->score == fields.score);
  // A parsed line written out again parses to the same fields.
  // The file's name bytes, as the table holds them: UTF-8.
  buzz::TeamRecord r;
  r.name = buzz::cp1251ToUtf8(parsed->name);
  r.button = parsed->button;
  r.money = parsed->money;
  r.score = parsed->score;
  const auto again = buzz::LogLine::parse(buzz::LogLine::format(parsed->index, r));
  check(again && again->index == parsed->index && again->name == parsed->name &&
        again->button == parsed->button && again->money == parsed->money &&
        again->score == parsed->score);
}

// The replay's cut of the console's own lines, straight from what was read,
// gives what LogLine::cut gives for the line's text (the replay has looked
// for NUL before either runs).
void checkPlainCutAgreesWithCut(std::string_view bytes) {
  buzz::LogLine::Fields plain;
  const std::size_t n = buzz::cutPlainLine(bytes, plain);
  if (n == 0) return;
  check(n <= bytes.size() && bytes[n - 1] == '\n' && bytes.find('\n') == n - 1);
  std::string_view text = bytes.substr(0, n - 1);
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  buzz::LogLine::Fields general;
  check(buzz::LogLine::cut(text, general, false) == buzz::LogLine::Fault::None);
  check(plain.index == general.index && plain.name == general.name &&
        plain.button == general.button && plain.money == general.money &&
        plain.score == general.score);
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

// Replays bytes into eight active rows; returns how many lines were skipped.
std::uint64_t replayBytes(buzz::TeamRows& rows, std::string_view bytes, std::size_t maxLine,
                          std::size_t chunk) {
  buzz::LogLineReader reader(std::make_unique<buzz::MemoryFile>(bytes), "fuzz input", maxLine,
                             chunk);
  OrderedReporter reporter;
  try {
    rows = buzz::replayRows(reader, buzz::TeamRows{}, buzz::kTeamRows, &reporter);
  } catch (const buzz::ScoreLogError&) {
    std::abort();  // memory never fails to read
  }
  return reporter.count;
}

bool sameRows(const buzz::TeamRows& a, const buzz::TeamRows& b) {
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto& x = a[i];
    const auto& y = b[i];
    if (x.name != y.name || x.button != y.button || x.money != y.money || x.score != y.score)
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t smallChunk = 1 + data[0] % 64;
  // 255 stands for the console's own limit, so its path is fuzzed too.
  const std::size_t maxLine = data[1] == 255 ? buzz::kMaxReplayLineBytes : data[1];
  const std::string_view body(reinterpret_cast<const char*>(data + 2), size - 2);
  checkCutAgreesWithParse(body);
  checkPlainCutAgreesWithCut(body);

  // Read whole, as the console reads a log smaller than one of its reads,
  // then a few bytes at a time: the rows must not tell the difference.
  buzz::TeamRows first;
  const auto whole = replayBytes(first, body, maxLine, body.size() + 1);
  buzz::TeamRows shifted;
  const auto pieces = replayBytes(shifted, body, maxLine, smallChunk);
  check(sameRows(first, shifted));
  check(whole == pieces);

  for (std::size_t i = 0; i < first.size(); ++i) {
    for (std::size_t j = i + 1; j < first.size(); ++j) {
      const auto b = first[i].button;
      check(b <= 0 || b != first[j].button);
    }
  }

  // Written back, each row's line reads as that row again: with the buttons
  // unique, replaying these lines would give the same rows.
  for (int i = 0; i < buzz::kTeamRows; ++i) {
    const auto& a = first[static_cast<std::size_t>(i)];
    const auto b = buzz::LogLine::parse(buzz::LogLine::format(i, a));
    check(b && b->index == i && buzz::cp1251ToUtf8(b->name) == a.name && b->button == a.button &&
          b->money == a.money && b->score == a.score);
  }
  return 0;
}
