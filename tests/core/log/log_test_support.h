#pragma once

// Small fakes and a scratch folder shared by the score-log tests.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "log/LogLine.h"
#include "log/LogSink.h"
#include "log/ReplayReporter.h"
#include "platform/Beeper.h"
#include "support/FakePlatform.h"
#include "teams/TeamRows.h"
#include "teams/TeamTable.h"
#include "teams/TeamViews.h"

namespace buzz::testing {

// The UTF-8 bytes of a path, the form the console's file calls take on every
// platform (path::string() would give the ANSI code page on Windows).
inline std::string utf8(const std::filesystem::path& p) {
  const std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

class ScratchDir {
 public:
  // A fresh folder under the temp folder; create_directory fails on a name
  // that exists, so two tests never share one.
  ScratchDir() {
    std::random_device seed;
    std::mt19937_64 rng(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
      dir_ = std::filesystem::temp_directory_path() / ("buzzlog-" + std::to_string(rng()));
      std::error_code ec;
      if (std::filesystem::create_directory(dir_, ec)) return;
    }
    throw std::runtime_error("no scratch folder");
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  const std::filesystem::path& dir() const { return dir_; }
  // name in UTF-8.
  std::string file(const std::string& name) const {
    return utf8(dir_ / std::filesystem::path(std::u8string(name.begin(), name.end())));
  }

 private:
  std::filesystem::path dir_;
};

inline void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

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

using CountingBeeper = buzz::testing::FakeBeeper;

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
inline std::string dumpRows(const buzz::TeamRows& rows) {
  std::string out;
  for (int i = 0; i < buzz::kTeamRows; ++i) {
    const auto& r = rows[static_cast<std::size_t>(i)];
    if (r.name.empty() && r.button == 0 && r.money == 0 && r.score == 0) continue;
    if (!out.empty()) out += ';';
    out += buzz::LogLine::format(i, r);
  }
  return out;
}

inline std::string dumpRows(const buzz::TeamTable& t) {
  return dumpRows(t.rows());
}

}  // namespace buzz::testing
