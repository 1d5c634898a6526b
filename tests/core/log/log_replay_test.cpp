#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "log/LogLine.h"
#include "log/LogLineReader.h"
#include "log/LogReplay.h"
#include "log/PlainLine.h"
#include "log/ScoreLog.h"
#include "log/ScoreLogError.h"
#include "log/ScoreLogFormat.h"
#include "log_test_support.h"
#include "platform/FileSystem.h"
#include "platform/MemoryFile.h"
#include "support/FaultyFileSystem.h"
#include "teams/TeamTable.h"
#include "teams/TeamViews.h"
#include "text/Cp1251.h"

namespace fs = std::filesystem;
using namespace buzz;
using namespace buzz::testing;

namespace {

// ---- cutting one line into its fields ----

struct ParseCase {
  std::string text;
  std::optional<std::string> fields;  // "index|name|button|money|score" as applied, or skipped
  std::string reason;                 // part of the reason when skipped
};
class Parse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(Parse, GivesFieldsOrSkips) {
  const auto& c = GetParam();
  const auto line = LogLine::parse(c.text);
  if (!c.fields) {
    ASSERT_FALSE(line) << "applied " << c.text;
    EXPECT_NE(line.error().message.find(c.reason), std::string::npos) << line.error().message;
    return;
  }
  ASSERT_TRUE(line) << line.error().message;
  TeamRecord r;
  r.name = cp1251ToUtf8(line->name);
  r.button = line->button;
  r.money = line->money;
  r.score = line->score;
  EXPECT_EQ(LogLine::format(line->index, r), *c.fields);
}

// A number may have blanks and a sign before it and other text after it, but needs at least one
// digit and must fit an int. Fields after the fifth are ignored. A NUL anywhere rejects the line;
// those strings are given with their length because a plain literal would end at the first NUL.
INSTANTIATE_TEST_SUITE_P(
    ScanAndCut, Parse,
    ::testing::Values(ParseCase{"2|\xD1\xEE\xE2\xE0|5|200|3", "2|\xD1\xEE\xE2\xE0|5|200|3", ""},
                      ParseCase{"3||0|0|0", "3||0|0|0", ""},
                      ParseCase{"0|A|2|200|5|extra", "0|A|2|200|5", ""},
                      ParseCase{" 2|A|1|2|3", "2|A|1|2|3", ""},
                      ParseCase{"7abc|A|+1|\t-5|3pts|x|y", "7|A|1|-5|3", ""},
                      ParseCase{"0000000000000000000002|A|1|2|3", "2|A|1|2|3", ""},
                      ParseCase{"0|A|1|-2147483648|2147483647", "0|A|1|-2147483648|2147483647", ""},
                      ParseCase{"0|A|1|2|3\r", "0|A|1|2|3", ""},
                      // A name holding '|' shifts the fields: the button reads "B".
                      ParseCase{"0|A|B|2|200|0", std::nullopt, "button is not a number"},
                      ParseCase{"x|A|1|2|3", std::nullopt, "index is not a number"},
                      ParseCase{"-|A|1|2|3", std::nullopt, "index is not a number"},
                      ParseCase{"|A|1|2|3", std::nullopt, "index is not a number"},
                      ParseCase{"2|A|1|2", std::nullopt, "fewer than five fields"},
                      ParseCase{"2", std::nullopt, "fewer than five fields"},
                      ParseCase{"0|A|1|2|", std::nullopt, "score is not a number"},
                      ParseCase{"0|A|1| |3", std::nullopt, "money is not a number"},
                      ParseCase{"0|A|1|2|2147483648", std::nullopt, "score does not fit"},
                      ParseCase{"99999999999999999999|A|1|2|3", std::nullopt, "index does not fit"},
                      ParseCase{std::string("0|A|1|2|3\0\0", 11), std::nullopt, "NUL"},
                      ParseCase{std::string("0|A\0B|1|2|3", 11), std::nullopt, "NUL"}));

// ---- the replay's cut of the console's own lines, straight from a read ----

struct PlainCase {
  std::string bytes;                  // the line, its line end, what follows it
  std::optional<std::string> fields;  // "index|name|button|money|score", or left to LogLine::cut
  bool mayLeave = false;              // near the end of what was read: it may leave the line to cut
};
class PlainCut : public ::testing::TestWithParam<PlainCase> {};

// What it takes, LogLine::cut reads the same from the line's text.
TEST_P(PlainCut, TakesTheConsolesLinesAsCutReadsThem) {
  const auto& c = GetParam();
  // Held in a block of exactly their size, so the sanitized build catches a
  // read past them.
  const std::vector<char> bytes(c.bytes.begin(), c.bytes.end());
  LogLine::Fields f;
  const std::size_t n = cutPlainLine(std::string_view(bytes.data(), bytes.size()), f);
  if (!c.fields || (n == 0 && c.mayLeave)) {
    EXPECT_EQ(n, 0u) << c.bytes;
    return;
  }
  ASSERT_NE(n, 0u) << c.bytes;
  const auto show = [](const LogLine::Fields& x) {
    return std::to_string(x.index) + "|" + std::string(x.name) + "|" + std::to_string(x.button) +
           "|" + std::to_string(x.money) + "|" + std::to_string(x.score);
  };
  EXPECT_EQ(show(f), *c.fields);
  std::string_view text(bytes.data(), n);
  ASSERT_EQ(text.back(), '\n');
  EXPECT_EQ(text.find('\n'), n - 1) << "ends at the first LF";
  text.remove_suffix(1);
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  LogLine::Fields general;
  ASSERT_EQ(LogLine::cut(text, general), LogLine::Fault::None);
  EXPECT_EQ(show(general), show(f));
}

const std::string kNext = "1|B|2|200|0\r\n";
INSTANTIATE_TEST_SUITE_P(
    Lines, PlainCut,
    ::testing::Values(
        PlainCase{"0|A|1|200|0\r\n" + kNext, "0|A|1|200|0"},
        PlainCase{"7|\xD1\xEE\xE2\xE0|12|-5|-1234567\n" + kNext,
                  "7|\xD1\xEE\xE2\xE0|12|-5|-1234567"},
        PlainCase{"3||0|0|0\r\n" + kNext, "3||0|0|0"},
        PlainCase{"2|-0|-0|0009|0\r\n" + kNext, "2|-0|0|9|0"},
        // Names longer than one eight-byte step, '|' at each place in a step.
        PlainCase{
            "4|\xC7\xED\xE0\xF2\xEE\xEA\xE8 \xE8\xE7 \xD2\xE2\xE5\xF0\xE8|3|200|1\r\n" + kNext,
            "4|\xC7\xED\xE0\xF2\xEE\xEA\xE8 \xE8\xE7 \xD2\xE2\xE5\xF0\xE8|3|200|1"},
        PlainCase{"5|ABCDEFG|1|2|3\r\n" + kNext, "5|ABCDEFG|1|2|3"},
        PlainCase{"5|ABCDEFGH|1|2|3\r\n" + kNext, "5|ABCDEFGH|1|2|3"},
        PlainCase{"5|ABCDEFGHI|1|2|3\r\n" + kNext, "5|ABCDEFGHI|1|2|3"},
        // Lines for the general cut: what the scan rule allows beyond the
        // console's own form, damage, and the end of what was read.
        PlainCase{"0|A|1|200|0\r\n", "0|A|1|200|0", true},
        PlainCase{"0|A|1|200|0\r\n1234567", "0|A|1|200|0", true},
        PlainCase{"0|A|1|200|-1234567\n", "0|A|1|200|-1234567", true},
        PlainCase{"0|A|1|200|0", std::nullopt}, PlainCase{"0|ABCDEFGHIJKLMNOP", std::nullopt},
        PlainCase{"0|A|12345678|2|3\r\n" + kNext, std::nullopt},
        PlainCase{"0|A|1|2|-12345678\r\n" + kNext, std::nullopt},
        PlainCase{" 0|A|1|2|3\r\n" + kNext, std::nullopt},
        PlainCase{"0|A|+1|2|3\r\n" + kNext, std::nullopt},
        PlainCase{"0|A|1| 2|3\r\n" + kNext, std::nullopt},
        PlainCase{"0|A|1|2|3x\r\n" + kNext, std::nullopt},
        PlainCase{"0|A|1|2|3|\r\n" + kNext, std::nullopt},
        PlainCase{"0|A|1|2|3\r\r\n" + kNext, std::nullopt},
        PlainCase{"0|A|1|2|\r\n" + kNext, std::nullopt},
        PlainCase{"0|A|1|-|3\r\n" + kNext, std::nullopt},
        PlainCase{"10|A|1|2|3\r\n" + kNext, std::nullopt},
        PlainCase{"x|A|1|2|3\r\n" + kNext, std::nullopt},
        PlainCase{"0|A|B|2|200|0\r\n" + kNext, std::nullopt},
        PlainCase{"0|A|1|2\r\n" + kNext, std::nullopt},
        // A name must not run into the next line, nor a search past the
        // LF read past the end.
        PlainCase{"0|AB\n" + kNext, std::nullopt},
        PlainCase{"0|ABCDEFGHIJ\n" + kNext, std::nullopt}, PlainCase{"0|AB\nC|12345", std::nullopt},
        PlainCase{"0|ABCDEFGH\nIJKLMNOPQRSTUVWX", std::nullopt},
        PlainCase{"0|A|1|2|\n123456", std::nullopt}, PlainCase{"0|\n123456", std::nullopt},
        PlainCase{"\r\n" + kNext, std::nullopt}, PlainCase{"", std::nullopt}));

// ---- the line reader ----

struct ReaderCase {
  std::string bytes;
  // The limit leaves out the line end: with 4, "abcd" followed by CR LF passes and "abcde" does
  // not.
  std::size_t maxLine;
  std::vector<std::string> lines;  // "<too long>" for a passed-over line
};
class Reader : public ::testing::TestWithParam<ReaderCase> {};

std::vector<std::string> readAll(LogLineReader& reader) {
  std::vector<std::string> got;
  std::string_view line;
  for (auto r = reader.next(line); r != LogLineReader::Result::End; r = reader.next(line)) {
    // Copied at once, because the view owns no bytes and the next call overwrites the variable.
    got.push_back(r == LogLineReader::Result::TooLong ? "<too long>" : std::string(line));
    // Passed-over lines are counted too, so a reported number matches the line's place in the
    // file.
    EXPECT_EQ(reader.lineNumber(), got.size());
  }
  return got;
}

TEST_P(Reader, SplitsAtLfWithOptionalCr) {
  ScratchDir dir;
  const auto path = dir.file("scores.log");
  writeFile(path, GetParam().bytes);
  LogLineReader reader(platformFileSystem(), path, LogLineReader::IfMissing::Fail,
                       GetParam().maxLine);
  EXPECT_EQ(readAll(reader), GetParam().lines);
}

// Read a few bytes at a time, every line end and CR LF falls on a read
// boundary somewhere: the lines must not change.
TEST_P(Reader, GivesTheSameLinesFromMemoryInTinyReads) {
  for (const std::size_t chunk : {1u, 2u, 3u}) {
    LogLineReader reader(std::make_unique<MemoryFile>(GetParam().bytes), "memory",
                         GetParam().maxLine, chunk);
    EXPECT_EQ(readAll(reader), GetParam().lines) << "reads of " << chunk;
  }
}

constexpr std::size_t kChunk = LogLineReader::kChunkBytes;
// The largest possible size, in effect no limit.
constexpr std::size_t kAny = static_cast<std::size_t>(-1);
// One byte short of a full read, so a CR put after it is the last byte of the first read and the
// LF opens the second.
const std::string kLong(kChunk - 1, 'x');

// Only a single CR directly before an LF belongs to the line end. Other CRs stay in the line, as
// does one at the end of a file without an LF. An LF at the very end starts no further empty line.
// In the cases with a limit near kChunk, kLong fits kChunk - 1 exactly, while kLong + "yy" is
// kChunk + 1 bytes and one too long for kChunk.
INSTANTIATE_TEST_SUITE_P(
    Lines, Reader,
    ::testing::Values(
        ReaderCase{"", kAny, {}}, ReaderCase{"\n", kAny, {""}},
        ReaderCase{"a\r\n\r\nb", kAny, {"a", "", "b"}}, ReaderCase{"a\nb\n", kAny, {"a", "b"}},
        ReaderCase{"a\r", kAny, {"a\r"}}, ReaderCase{"a\r\r\nb\rc\n", kAny, {"a\r", "b\rc"}},
        ReaderCase{"abcd\r\nabcde\nab\r\nabcde", 4, {"abcd", "<too long>", "ab", "<too long>"}},
        // Chunk boundaries: a CR LF split across two reads, lines longer than a read.
        ReaderCase{kLong + "\r\nz", kAny, {kLong, "z"}},
        ReaderCase{kLong + "x\r\nz", kAny, {kLong + "x", "z"}},
        ReaderCase{kLong + kLong + "\r\n\r\nz", kAny, {kLong + kLong, "", "z"}},
        ReaderCase{kLong + "\r\nz", kChunk - 1, {kLong, "z"}},
        ReaderCase{kLong + "yy\r\nz", kChunk, {"<too long>", "z"}},
        ReaderCase{kLong + kLong, kChunk, {"<too long>"}}));

TEST(ReaderOpen, MissingFileIsCreatedOrRefused) {
  ScratchDir dir;
  const auto path = dir.file("scores.log");
  EXPECT_THROW(LogLineReader(platformFileSystem(), path, LogLineReader::IfMissing::Fail),
               ScoreLogError);
  // A refused open must not leave an empty file behind.
  EXPECT_FALSE(fs::exists(path));
  // An unnamed reader is destroyed at the end of this statement, before the file is looked at.
  LogLineReader(platformFileSystem(), path, LogLineReader::IfMissing::Create);
  EXPECT_TRUE(fs::exists(path));
  EXPECT_EQ(fs::file_size(path), 0u);
}

// ---- the replay ----

struct RefreshSpy : TeamViews {
  int refreshes = 0;
  // The rows as they were at the moment of the refresh, so a test can tell whether the view was
  // called before or after they were in place.
  std::string rowsSeen;
  void refreshTeamViews(const TeamTable& t) override {
    ++refreshes;
    rowsSeen = dumpRows(t);
  }
};

class Replay : public ::testing::Test {
 protected:
  Replay() : table_(sink_, beeper_) { table_.setViews(&views_); }

  // Replaces the log with these bytes and replays it from disk. The reporter may be null when a
  // test does not look at skipped lines.
  void replay(const std::string& bytes, ReplayReporter* reporter = nullptr) {
    writeFile(path_, bytes);
    replayLog(table_, fs_, path_, reporter);
  }

  ScratchDir dir_;
  // Uses dir_ in its initialiser, so it has to stay declared after it.
  std::string path_ = dir_.file("scores.log");
  FileSystem& fs_ = platformFileSystem();
  RecordingSink sink_;
  CountingBeeper beeper_;
  RefreshSpy views_;
  // Declared last: it is built from the sink and the beeper, and destroyed before them and the
  // views it points to.
  TeamTable table_;
};

struct FileCase {
  const char* what;
  std::string bytes;
  int teamCount;
  std::string rows;                    // dumpRows after the replay
  std::vector<std::uint64_t> skipped;  // line numbers reported
};
class ReplayFile : public Replay, public ::testing::WithParamInterface<FileCase> {};

TEST_P(ReplayFile, GivesRows) {
  const auto& c = GetParam();
  // Set before the replay, since the count decides which rows are active, and so which are cleared
  // and can lose a button.
  table_.setTeamCount(c.teamCount);
  RecordingReporter reporter;
  replay(c.bytes, &reporter);
  EXPECT_EQ(dumpRows(table_), c.rows) << c.what;
  EXPECT_EQ(reporter.lineNumbers(), c.skipped) << c.what;
  // Replaying writes nothing back and makes no sound.
  EXPECT_TRUE(sink_.lines.empty());
  EXPECT_EQ(beeper_.total(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReplayFile,
    ::testing::Values(
        FileCase{"empty file", "", 8, "", {}},
        FileCase{"later button owner wins",
                 "0|A|1|200|0\r\n1|B|1|200|0\r\n",
                 8,
                 "0|A|0|200|0;1|B|1|200|0",
                 {}},
        FileCase{
            "LF-only line ends", "0|A|1|200|0\n1|B|1|200|0\n", 8, "0|A|0|200|0;1|B|1|200|0", {}},
        FileCase{"button 4 moves from row 0 to row 3",
                 "0|A|4|200|0\r\n2|C|5|200|0\r\n3|D|4|200|0\r\n",
                 8,
                 "0|A|0|200|0;2|C|5|200|0;3|D|4|200|0",
                 {}},
        FileCase{"a row's last line wins, money below the capital kept",
                 "0|A|1|200|0\r\n0|Z|2|50|7\r\n",
                 8,
                 "0|Z|2|50|7",
                 {}},
        FileCase{"blank line between good lines, not reported",
                 "0|A|1|200|0\r\n\r\n\n1|B|2|200|0\r\n",
                 8,
                 "0|A|1|200|0;1|B|2|200|0",
                 {}},
        FileCase{"unnamed row and button 0 take nothing",
                 "0|A|1|200|0\r\n3||0|0|0\r\n",
                 8,
                 "0|A|1|200|0",
                 {}},
        FileCase{"malformed lines skipped, neighbours applied",
                 "0|A|1|200|0\r\nx|A|1|2|3\r\n0|A|B|2|200|0\r\n2|A|1|2\r\n1|B|2|200|5|x\r\n",
                 8,
                 "0|A|1|200|0;1|B|2|200|5",
                 {2, 3, 4}},
        FileCase{"index outside the table",
                 "8|A|1|2|3\r\n-1|A|1|2|3\r\n4294967296|A|1|2|3\r\n-2147483648|A|1|2|3\r\n"
                 "99999999999999999999|A|1|2|3\r\n0|A|1|2|3\r\n",
                 8,
                 "0|A|1|2|3",
                 {1, 2, 3, 4, 5}},
        FileCase{"zero-filled tail of a power cut",
                 std::string("0|A|1|200|0\r\n\0\0\0\0\0\0\0\0", 21),
                 8,
                 "0|A|1|200|0",
                 {2}},
        FileCase{"zero run inside a line that still scans",
                 std::string("0|A|1|200|0\r\n1|B|2|200|3\0\0\0\r\n", 29),
                 8,
                 "0|A|1|200|0",
                 {2}},
        FileCase{"NUL inside a name",
                 std::string("0|A|1|200|0\r\n1|B\0|2|200|3\r\n0|A|1|200|5\r\n", 40),
                 8,
                 "0|A|1|200|5",
                 {2}},
        FileCase{"binary garbage",
                 std::string("\xff\xfe|\x01|\x80\x81\r\r\n|||||\n\x1a", 17),
                 8,
                 "",
                 {1, 2, 3}},
        // Two teams: a line for row 5 still takes button 1 from the active rows,
        // a line for an active row never takes it from row 5.
        FileCase{"inactive row takes from active rows",
                 "0|A|1|200|0\r\n5|E|1|200|0\r\n",
                 2,
                 "0|A|0|200|0;5|E|1|200|0",
                 {}},
        FileCase{"active row leaves inactive row alone",
                 "5|E|1|200|0\r\n0|A|1|200|0\r\n",
                 2,
                 "0|A|1|200|0;5|E|1|200|0",
                 {}}),
    [](const auto& info) {
      std::string n;
      for (const char* p = info.param.what; *p != '\0'; ++p) n += std::isalnum(*p) ? *p : '_';
      return n;
    });

TEST_F(Replay, ClearsActiveRowsKeepsInactiveRowsRefreshesOnceAtEnd) {
  table_.setTeamCount(2);
  for (int i = 0; i < TeamTable::kRows; ++i) {
    table_.mutableRow(i) = TeamRecord{"old", i + 1, 100, 9};
  }
  replay("1|B|7|150|2\r\n");
  EXPECT_EQ(dumpRows(table_),
            "1|B|7|150|2;2|old|3|100|9;3|old|4|100|9;4|old|5|100|9;5|old|6|100|9;6|old|7|100|9;"
            "7|old|8|100|9");
  EXPECT_EQ(views_.refreshes, 1);
  EXPECT_EQ(views_.rowsSeen, dumpRows(table_));
}

// The replay needs no table: rows in, rows out. The team count is held to the
// table's bounds, so a wrong one neither reaches past the rows nor clears
// rows it does not name.
struct RowsCase {
  int teamCount;
  std::string rows;  // dumpRows of the result
};
class ReplayRows : public ::testing::TestWithParam<RowsCase> {};

TEST_P(ReplayRows, RebuildsActiveRowsFromGivenOnes) {
  TeamRows given;
  for (auto& r : given) r = TeamRecord{"old", 0, 100, 9};
  given[7].button = 2;
  const std::string log = "1|B|2|150|2\r\n";
  LogLineReader reader(std::make_unique<MemoryFile>(log), "memory");
  const TeamRows rows = replayRows(reader, given, GetParam().teamCount);
  EXPECT_EQ(dumpRows(rows), GetParam().rows);
}

// An untouched row without its index, ending in the separator before the next row. Row 7 comes
// last and has another button, so it is spelled out.
const std::string kOld = "|old|0|100|9;";
// With 2, rows 0 and 1 are cleared and row 7 keeps its button. With -1 no row is active: row 0
// stays, and row 1 changes only because the log names it. With 99 all eight rows are cleared,
// which leaves just the one from the log.
INSTANTIATE_TEST_SUITE_P(
    TeamCounts, ReplayRows,
    ::testing::Values(RowsCase{2, "1|B|2|150|2;2" + kOld + "3" + kOld + "4" + kOld + "5" + kOld +
                                      "6" + kOld + "7|old|2|100|9"},
                      RowsCase{-1, "0" + kOld + "1|B|2|150|2;2" + kOld + "3" + kOld + "4" + kOld +
                                       "5" + kOld + "6" + kOld + "7|old|2|100|9"},
                      RowsCase{99, "1|B|2|150|2"}));

// The console's own lines are cut where they were read, the others the
// general way; wherever the reads end, among them or inside a line, the
// rows and the skipped lines stay the same.
class ReplayAcrossReads : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ReplayAcrossReads, GivesTheSameRowsWhereverTheReadsEnd) {
  const std::string log = std::string("0|\xD1\xEE\xE2\xE0|3|200|0\r\n") +  // 1
                          "1|B|4|200|0\n"                                  // 2
                          "2| C |5|-40|12\r\n"                             // 3
                          "3|D|12345678|0|0\r\n"                           // 4: eight digits
                          " 4|E|6|0|0\r\n"                                 // 5
                          "5|F|+7|0|0\r\n"                                 // 6
                          "6|G|8|10|3pts\r\n"                              // 7
                          "x|H|1|2|3\r\n"                                  // 8: skipped
                          "12|H|1|2|3\r\n"                                 // 9: skipped
                          "7|H|3|2|3|extra\r\n"                            // 10: takes 3 from 0
                          "0|A|3|2\r\n"                                    // 11: skipped
                          "1|B|3|2|1\r\r\n"                                // 12: takes 3 from 7
                          "\r\n"                                           // 13
                          "2|C|5|-0|9\r\n"                                 // 14
                          "0|\xD1\xEE\xE2\xE0|4|-2147483|1234567\r\n"      // 15
                          "3|D|1|0|99999999\r\n"                           // 16
                          "4|E|2|0|0";                                     // 17: no line end
  LogLineReader reader(std::make_unique<MemoryFile>(log), "memory", kMaxReplayLineBytes,
                       GetParam());
  RecordingReporter reporter;
  const TeamRows rows = replayRows(reader, TeamRows{}, kTeamRows, &reporter);
  EXPECT_EQ(dumpRows(rows),
            "0|\xD1\xEE\xE2\xE0|4|-2147483|1234567;1|B|3|2|1;2|C|5|0|9;3|D|1|0|99999999;"
            "4|E|2|0|0;5|F|7|0|0;6|G|8|10|3;7|H|0|2|3");
  EXPECT_EQ(reporter.lineNumbers(), (std::vector<std::uint64_t>{8, 9, 11}));
}

INSTANTIATE_TEST_SUITE_P(ReadSizes, ReplayAcrossReads,
                         ::testing::Values(1, 2, 3, 5, 8, 9, 10, 13, 16, 17, 20, 24, 31, 32, 64,
                                           LogLineReader::kChunkBytes));

// A line over the limit is skipped however it is cut; one at the limit is
// applied, with either line end.
struct LimitCase {
  std::string bytes;
  std::string rows;
  std::vector<std::uint64_t> skipped;
};
class ReplayLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(ReplayLimit, SkipsLinesOverTheLimit) {
  // Not first: the first line is read before anything is buffered.
  const std::string log = "6|Y|6|0|0\r\n" + GetParam().bytes + "7|Z|5|2|3\r\n7|Z|5|2|4\r\n";
  LogLineReader reader(std::make_unique<MemoryFile>(log), "memory", 12);
  RecordingReporter reporter;
  const TeamRows rows = replayRows(reader, TeamRows{}, kTeamRows, &reporter);
  EXPECT_EQ(dumpRows(rows), GetParam().rows + "6|Y|6|0|0;7|Z|5|2|4");
  EXPECT_EQ(reporter.lineNumbers(), GetParam().skipped);
  for (const auto& s : reporter.skips) EXPECT_EQ(s.second, "line too long");
}

INSTANTIATE_TEST_SUITE_P(Lines, ReplayLimit,
                         ::testing::Values(LimitCase{"0|ABCD|1|2|3\n", "0|ABCD|1|2|3;", {}},
                                           LimitCase{"0|ABCD|1|2|3\r\n", "0|ABCD|1|2|3;", {}},
                                           LimitCase{"0|ABCDE|1|2|3\n", "", {2}},
                                           LimitCase{"0|ABCDE|1|2|3\r\n", "", {2}},
                                           LimitCase{"0|ABCDEFGHIJ|1|2|3\r\n", "", {2}}));

TEST_F(Replay, MissingLogIsCreatedAndClearsRows) {
  // Something for the empty log to clear; the default is to create a missing file and treat it as
  // a log without lines.
  table_.mutableRow(0).name = "A";
  replayLog(table_, fs_, path_);
  EXPECT_TRUE(fs::exists(path_));
  EXPECT_EQ(dumpRows(table_), "");
  EXPECT_EQ(views_.refreshes, 1);
}

TEST_F(Replay, UnreadableLogThrowsAndLeavesTableAlone) {
  table_.mutableRow(0) = TeamRecord{"A", 1, 200, 3};
  fs::create_directory(path_);
  EXPECT_THROW(replayLog(table_, fs_, path_), ScoreLogError);
  EXPECT_EQ(dumpRows(table_), "0|A|1|200|3");
  EXPECT_EQ(views_.refreshes, 0);

  const auto missing = dir_.file("other.log");
  EXPECT_THROW(replayLog(table_, fs_, missing, nullptr, LogLineReader::IfMissing::Fail),
               ScoreLogError);
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_EQ(dumpRows(table_), "0|A|1|200|3");
}

// The rows are rebuilt aside: a read that fails after many lines were applied
// leaves the table as it was, and no view is refreshed.
TEST_F(Replay, ReadFailingPartWayLeavesTableAlone) {
  table_.mutableRow(0) = TeamRecord{"A", 1, 200, 3};
  std::string text;
  while (text.size() <= LogLineReader::kChunkBytes) text += "0|Z|2|100|9\r\n1|Y|3|100|8\r\n";
  writeFile(path_, text);
  buzz::testing::FaultyFileSystem faulty;
  faulty.failNth(buzz::testing::FaultyFileSystem::Op::Read, 2, "Input/output error");
  try {
    replayLog(table_, faulty, path_);
    FAIL() << "no error";
  } catch (const ScoreLogError& e) {
    EXPECT_EQ(e.path(), path_);
    EXPECT_EQ(e.cause(), "Input/output error");
  }
  EXPECT_EQ(dumpRows(table_), "0|A|1|200|3");
  EXPECT_EQ(views_.refreshes, 0);
}

TEST_F(Replay, OverlongLineIsSkippedAndReported) {
  RecordingReporter reporter;
  replay("0|" + std::string(kMaxReplayLineBytes, 'n') + "|1|200|0\r\n1|B|2|200|0\r\n", &reporter);
  EXPECT_EQ(dumpRows(table_), "1|B|2|200|0");
  ASSERT_EQ(reporter.lineNumbers(), std::vector<std::uint64_t>{1});
  EXPECT_EQ(reporter.skips[0].second, "line too long");
}

TEST_F(Replay, NameLongerThanOneReadIsKeptWhole) {
  // Longer than a read but within the line limit, so the name has to be joined from two reads.
  const std::string name(kChunk + 100, 'N');
  replay("0|" + name + "|1|200|0\r\n");
  EXPECT_EQ(table_.row(0).name, name);
}

// What the console writes, it reads back; a damaged tail costs nothing after it.
TEST_F(Replay, AppendsAfterDamagedTailReplayAsWritten) {
  writeFile(path_, std::string("0|A|1|200|0\r\n1|B|2|20", 21) + std::string(64, '\0'));
  ScoreLog log(path_, fs_);
  TeamRecord c{"Сова", 2, 200, 3};
  log.appendLogLine(2, c);
  RecordingReporter reporter;
  replayLog(table_, fs_, path_, &reporter);
  EXPECT_EQ(dumpRows(table_), "0|A|1|200|0;2|\xD1\xEE\xE2\xE0|2|200|3");
  EXPECT_EQ(reporter.lineNumbers(), std::vector<std::uint64_t>{2});
}

// Long random logs against the rule applied the plain way, line by line: the
// replay keeps each positive button with exactly one active row, the one that
// was given it last, whatever the mix of rows, buttons and team counts.
TEST_F(Replay, ButtonsEndWhereThePlainRuleLeavesThem) {
  std::mt19937 rng(7);
  for (const int teams : {8, 2, 5}) {
    std::array<TeamRecord, TeamTable::kRows> model{};
    std::string text;
    for (int n = 0; n < 3000; ++n) {
      const int index = static_cast<int>(rng() % 8);
      TeamRecord r{"T" + std::to_string(rng() % 100), static_cast<int>(rng() % 16) - 1,
                   static_cast<int>(rng() % 300), static_cast<int>(rng() % 40)};
      if (rng() % 50 == 0) r.button = 1000 + static_cast<int>(rng() % 2);  // no such box button
      text += LogLine::format(index, r) + "\r\n";
      for (int j = 0; j < teams; ++j) {
        if (j != index && r.button > 0 && model[j].button == r.button) model[j].button = 0;
      }
      model[static_cast<std::size_t>(index)] = r;
    }
    RecordingSink sink;
    CountingBeeper beeper;
    TeamTable t(sink, beeper);
    t.setTeamCount(teams);
    writeFile(path_, text);
    replayLog(t, fs_, path_);
    for (int i = 0; i < TeamTable::kRows; ++i) {
      EXPECT_EQ(LogLine::format(i, t.row(i)),
                LogLine::format(i, model[static_cast<std::size_t>(i)]))
          << "teams " << teams;
      for (int j = 0; j < i && i < teams; ++j) {
        if (t.row(i).button > 0) {
          EXPECT_NE(t.row(i).button, t.row(j).button) << i << " " << j;
        }
      }
    }
  }
}

// Every cut of a small log, as a crash mid-write leaves it: the complete lines
// apply, and the cut line applies only if its score field has begun, with the
// digits that made it to disk.
TEST_F(Replay, EveryTruncatedPrefixAppliesOnlyWhatTheScanRuleAllows) {
  // Row 0 is written twice and row 2 later takes its button 3, so losing or shortening a line
  // changes the result. Scores of several digits give cuts inside a number.
  const std::vector<std::string> lines = {"0|\xD1\xEE\xE2\xE0|3|200|0", "1|B|4|200|0",
                                          "0|\xD1\xEE\xE2\xE0|3|160|12", "2|C|3|-40|345"};
  std::string full;
  for (const auto& l : lines) full += l + "\r\n";

  // Uses its own file and a new table, so working out an expected result does not touch the log or
  // the rows under test.
  auto replayText = [&](const std::string& text) {
    const auto other = dir_.file("oracle.log");
    writeFile(other, text);
    RecordingSink sink;
    CountingBeeper beeper;
    TeamTable t(sink, beeper);
    replayLog(t, fs_, other);
    return dumpRows(t);
  };

  // Includes the full size, so the uncut log is checked too.
  for (std::size_t cut = 0; cut <= full.size(); ++cut) {
    const std::string prefix = full.substr(0, cut);
    const auto lastLf = prefix.rfind('\n');
    // Everything up to and including the last LF; what remains is the cut line, perhaps with its
    // CR.
    const std::string complete = lastLf == std::string::npos ? "" : prefix.substr(0, lastLf + 1);
    const std::string tail = prefix.substr(complete.size());

    // Leaving the cut line out is accepted at every cut.
    std::vector<std::string> allowed = {replayText(complete)};
    if (!tail.empty()) {
      // The number of complete lines is also the index of the one that was cut.
      const std::string& whole = lines[std::count(complete.begin(), complete.end(), '\n')];
      const auto scoreAt = whole.rfind('|') + 1;
      // Score digits that made it to disk (a trailing CR adds none).
      const std::size_t have = std::min(tail.size(), whole.size());
      // At least one character of the score must be there. In "2|C|3|-40|345" the score starts at
      // offset 10, so 10 bytes do not count, while 11 bytes also allow a result with score 3.
      if (have > scoreAt && whole[scoreAt] != '-') {
        allowed.push_back(replayText(complete + whole.substr(0, have) + "\r\n"));
      }
    }
    replay(prefix);
    // Passes if the rows match either accepted result, the complete lines alone or those with the
    // shortened score.
    EXPECT_NE(std::find(allowed.begin(), allowed.end(), dumpRows(table_)), allowed.end())
        << "cut at " << cut << " gave " << dumpRows(table_);
  }
}

}  // namespace
