// Feeds arbitrary bytes to the score-log replay as a file, and checks what a
// replayed table must satisfy whatever the file held:
//  - positive buttons are unique among the rows;
//  - each row written back as a log line reads as the same row;
//  - the line cutter and the parser agree on every line;
//  - none of this depends on where the reader's chunks happen to end.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Beeper.h"
#include "LogLine.h"
#include "LogLineReader.h"
#include "LogReplay.h"
#include "LogSink.h"
#include "ScoreLogError.h"
#include "TeamTable.h"

namespace {

struct NoLog : buzz::LogSink {
  void appendLogLine(int, const buzz::TeamRecord&) override { std::abort(); }  // replay never logs
};
struct NoBeep : buzz::Beeper {
  void beep(buzz::BeepKind) override { std::abort(); }  // replay never beeps
};

const std::string& scratchPath() {
  static const std::string path = [] {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir != nullptr ? dir : "/tmp") + "/replay_fuzz." +
           std::to_string(::getpid()) + ".log";
  }();
  return path;
}

void writeFile(const std::string& path, const void* data, std::size_t n) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) std::abort();
  if (n != 0 && std::fwrite(data, 1, n, f) != n) std::abort();
  std::fclose(f);
}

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  NoLog log;
  NoBeep beep;
  const std::string& path = scratchPath();
  // Inputs whose first byte is odd are replayed a second time behind a
  // skipped padding line that fills the reader's first chunk but for the
  // second byte's worth, so their lines are carried from one chunk to the next.
  const bool straddle = size >= 2 && (data[0] & 1) != 0;
  const std::uint8_t* body = straddle ? data + 2 : data;
  const std::size_t n = straddle ? size - 2 : size;
  writeFile(path, body, n);
  checkCutAgreesWithParse(std::string_view(reinterpret_cast<const char*>(body), n));

  buzz::TeamTable first(log, beep);
  try {
    buzz::replayLog(first, path);
  } catch (const buzz::ScoreLogError&) {
    std::abort();  // the file is there and readable: nothing to report
  }

  if (straddle) {
    static const std::string padding = [] {
      std::string p(buzz::LogLineReader::kChunkBytes - 256, 'p');
      p += "\r\n";
      return p;
    }();
    std::string bytes = padding;
    bytes.append(256 - data[1], '\n');
    bytes.append(reinterpret_cast<const char*>(body), n);
    writeFile(path, bytes.data(), bytes.size());
    buzz::TeamTable shifted(log, beep);
    buzz::replayLog(shifted, path);
    for (int i = 0; i < buzz::TeamTable::kRows; ++i) {
      const auto& a = first.row(i);
      const auto& b = shifted.row(i);
      check(a.name == b.name && a.button == b.button && a.money == b.money && a.score == b.score);
    }
  }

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
  std::remove(path.c_str());
  return 0;
}
