/*
 * Gives tests a temporary folder that deletes itself, byte-exact file reading and writing, and
 * recorders that stand in for the log sink, beeper and replay reporter. The recorders keep what
 * they are handed in public members, which a test reads afterwards.
 */
#pragma once

// Small fakes and a scratch folder shared by the score-log tests.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "Beeper.h"
#include "LogLine.h"
#include "LogSink.h"
#include "ReplayReporter.h"
#include "TeamTable.h"
#include "TeamViews.h"

namespace buzztest {

class ScratchDir {
 public:
  ScratchDir() {
    // mkdtemp replaces the six X's in place, so it needs this writable string, which then holds
    // the real folder name.
    std::string tmpl = (std::filesystem::temp_directory_path() / "buzzlog-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir_ = tmpl;
  }
  ~ScratchDir() {
    // With an error code, remove_all reports a failed deletion without a filesystem exception,
    // which must not leave a destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  const std::filesystem::path& dir() const { return dir_; }
  std::string file(const std::string& name) const { return (dir_ / name).string(); }

 private:
  std::filesystem::path dir_;
};

inline void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Binary mode keeps "\r\n" as it is on disk. A file that cannot be opened reads as an empty
// string.
inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

struct RecordingSink : buzz::LogSink {
  std::vector<std::string> lines;
  void appendLogLine(int index, const buzz::TeamRecord& row) override {
    lines.push_back(buzz::LogLine::format(index, row));
  }
};

struct CountingBeeper : buzz::Beeper {
  int beeps = 0;
  void beep(buzz::BeepKind) override { ++beeps; }
};

struct RecordingReporter : buzz::ReplayReporter {
  std::vector<std::pair<std::uint64_t, std::string>> skips;
  void skipped(std::uint64_t line, const std::string& reason) override {
    skips.emplace_back(line, reason);
  }
  std::vector<std::uint64_t> lineNumbers() const {
    std::vector<std::uint64_t> out;
    for (const auto& s : skips) out.push_back(s.first);
    return out;
  }
};

// Rows that are not blank, as "i|name|button|money|score" joined by ';'.
inline std::string dumpRows(const buzz::TeamTable& t) {
  std::string out;
  for (int i = 0; i < buzz::TeamTable::kRows; ++i) {
    const auto& r = t.row(i);
    // One field that is set is enough to keep a row, and rows keep their table index, so gaps
    // between them show.
    if (r.name.empty() && r.button == 0 && r.money == 0 && r.score == 0) continue;
    if (!out.empty()) out += ';';
    out += buzz::LogLine::format(i, r);
  }
  return out;
}

}  // namespace buzztest
