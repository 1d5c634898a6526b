// What the reader makes of a record a report is asked of: whole, torn by a
// crash, damaged, empty, or written by a newer buzzpanel.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "record/RecordCodec.h"
#include "record/RecordReader.h"
#include "record/Results.h"
#include "support/MemoryFileSystem.h"

namespace buzz::testing {
namespace {

// Both the file's key in the memory file system and the start of every expected message.
constexpr const char* kPath = "Клуб-А/game-record.jsonl";

// A short game of "Брейн-Ринг": "Альфа" answers question 1 right.
std::string game(const std::string& session) {
  // The session is a whole encoded line with its line end, or empty. With an empty one the caller
  // gets only the five lines after it and can put damage in between: session, one bad line and
  // game("") make seven lines, of which six read.
  std::string out = session;
  out += encodeRecordLine(rec::Team{0, "Альфа", 1, 0, 0});
  out += encodeRecordLine(rec::Team{1, "Бета", 2, 0, 0});
  out += encodeRecordLine(rec::Question{1, "", false, 100});
  out += encodeRecordLine(rec::VerdictLine{1, 0, "Альфа", Verdict::Yes});
  out += encodeRecordLine(rec::Score{1, 0, "Альфа", 1, 0, rec::Cause::Change, 1});
  return out;
}
// The start time is left empty, which the last test needs to see a game named by its file. This
// constant must stay above kWhole, since constants of one file are initialised in the order they
// are written.
const std::string kSession = encodeRecordLine(rec::Session{"brainring", 1, kRecordVersion, ""});
const std::string kWhole = game(kSession);  // 6 lines

// Three lines of bytes no editor or console writes.
std::string noise() {
  std::string out;
  // A fixed seed gives the same bytes on every run, so a failure can be repeated. The unsigned
  // arithmetic wraps around by design.
  std::uint32_t x = 12345;
  for (int line = 0; line < 3; ++line) {
    for (int i = 0; i < 500; ++i) {
      x = x * 1103515245u + 12345u;
      // The top byte is taken because the low bits of such a generator repeat after a short
      // period.
      const char c = static_cast<char>(x >> 24);
      // A line break among the bytes would add a line and shift the expected numbers, so it
      // becomes a zero byte. The result is exactly three lines of 500 bytes and a line end, 1503
      // bytes in all.
      out += c == '\n' ? '\0' : c;
    }
    out += '\n';
  }
  return out;
}

// "Клуб-А/game-record.jsonl:N" for each line number.
std::vector<std::string> at(std::initializer_list<int> lines) {
  std::vector<std::string> out;
  for (const int n : lines) out.push_back(std::string(kPath) + ":" + std::to_string(n) + ":");
  return out;
}

// One record and what the reader must make of it. A case that leaves out the last two fields
// expects no torn line and no line that reads.
struct ReadCase {
  const char* what;
  std::string bytes;
  // What stops a report, each message's start in order; empty: a report may be made.
  std::vector<std::string> errors;
  bool torn = false;
  // Not compared when the record is of a newer version, so those cases leave it at 0.
  std::size_t lines = 0;  // lines that read
};

// GoogleTest prints a parameter with this operator, so a failure shows the case's description and
// not its bytes. It has to stay in the namespace of ReadCase to be found.
std::ostream& operator<<(std::ostream& os, const ReadCase& c) {
  return os << c.what;
}

class RecordRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(RecordRead, SaysWhatKeepsAReportFromBeingMade) {
  const ReadCase& c = GetParam();
  MemoryFileSystem fs;
  fs.files[kPath] = c.bytes;
  const RecordContents contents = readGameRecord(fs, kPath);
  const std::vector<std::string> errors = recordErrors(contents, kPath);
  // The counts must agree before the loop indexes both lists. The message guards against an empty
  // list, where front() would be undefined.
  ASSERT_EQ(errors.size(), c.errors.size()) << (errors.empty() ? "" : errors.front());
  // rfind with position 0 can match only at the very start, so this asks whether the message
  // begins with the expected text.
  for (std::size_t i = 0; i < errors.size(); ++i)
    EXPECT_EQ(errors[i].rfind(c.errors[i], 0), 0u) << errors[i];
  EXPECT_EQ(contents.torn.has_value(), c.torn);
  // The note about a torn line must be there exactly when the reader found one; a torn line alone
  // is not among the errors that stop a report.
  EXPECT_EQ(tornNote(contents, kPath).empty(), !c.torn);
  if (contents.newer == std::nullopt) {
    EXPECT_EQ(contents.lines.size(), c.lines);
  }
}

// Every line is ended, so each counts as damage and the last is not taken for a torn one.
std::string garbageLines(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += "not json " + std::to_string(i) + "\n";
  return out;
}

// Joined straight after the path and line number, hence the leading colon.
const std::string kNotALine =
    ": not a line of the record (one JSON object of strings and integers)";

INSTANTIATE_TEST_SUITE_P(
    Records, RecordRead,
    ::testing::Values(
        ReadCase{"whole", kWhole, {}, false, 6},
        ReadCase{"empty", "", {std::string(kPath) + ": the record is empty"}},
        ReadCase{"whitespace only", " \n\t\r\n\n", {std::string(kPath) + ": the record is empty"}},
        ReadCase{"binary noise", noise(), at({1, 2, 3})},
        ReadCase{"a garbage line in the middle",
                 kSession + "\x01\xFF garbage\n" + game(""),
                 {std::string(kPath) + ":2" + kNotALine},
                 false,
                 6},
        ReadCase{"a line of a kind no version has",
                 kSession + "{\"ev\":\"teleport\",\"q\":1}\n" + game(""),
                 {std::string(kPath) + ":2: unknown kind of line \"teleport\""},
                 false,
                 6},
        ReadCase{"a score with a fraction in a record of this version",
                 kWhole + "{\"ev\":\"score\",\"q\":1,\"row\":1,\"team\":\"Бета\",\"score\":5.5,"
                          "\"money\":0,\"cause\":\"change\",\"step\":2}\n",
                 {std::string(kPath) + ":7" + kNotALine},
                 false,
                 6},
        ReadCase{"a field missing",
                 kWhole + "{\"ev\":\"score\",\"q\":1,\"row\":1,\"team\":\"Бета\",\"score\":5,"
                          "\"money\":0,\"cause\":\"change\"}\n",
                 {std::string(kPath) + ":7: \"step\" missing or not as the record writes it"},
                 false,
                 6},
        ReadCase{"a garbage last line that is ended",
                 kWhole + "junk\n",
                 {std::string(kPath) + ":7" + kNotALine},
                 false,
                 6},
        ReadCase{"more damage than is listed", kSession + garbageLines(12),
                 [] {
                   auto listed = at({2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
                   listed.push_back(std::string(kPath) + ": 2 more damaged line(s)");
                   return listed;
                 }(),
                 false, 1},
        ReadCase{"a torn last line", kWhole + R"({"ev":"verdict","q":2,"row":1,"te)", {}, true, 6},
        ReadCase{"a torn last line and zero bytes after it",
                 kWhole + std::string("{\"ev\":\"ver") + std::string(300, '\0'),
                 {},
                 true,
                 6},
        ReadCase{"zero bytes where the last write was lost",
                 kWhole + std::string(4096, '\0'),
                 {},
                 true,
                 6},
        ReadCase{"noise after the last line, not ended",
                 kWhole + "\x7F\x45\x4C\x46",
                 {std::string(kPath) + ":7" + kNotALine},
                 false,
                 6},
        ReadCase{"a last line whole without its line end",
                 kWhole.substr(0, kWhole.size() - 1),
                 {},
                 false,
                 6},
        ReadCase{"only a torn line",
                 R"({"ev":"sess)",
                 {std::string(kPath) + ": the record is empty (no line of it reads)"},
                 true,
                 0},
        ReadCase{
            "a newer version",
            game("{\"ev\":\"session\",\"version\":3,\"format\":\"brainring\",\"t\":1}\n"),
            {std::string(kPath) + ":1: record version 3 is newer than this buzzpanel reads (2)"}},
        ReadCase{
            "a newer version whose lines this one cannot read",
            "{\"ev\":\"session\",\"version\":3,\"format\":\"Брейн-Ринг 2\",\"clock\":\"x\"}\n"
            "{\"ev\":\"score\",\"score\":5.5}\n",
            {std::string(kPath) + ":1: record version 3 is newer than this buzzpanel reads (2)"}},
        ReadCase{
            "a newer console went on with the record",
            kWhole + garbageLines(1) +
                "{\"ev\":\"session\",\"version\":9,\"format\":\"brainring\",\"t\":1}\n",
            {std::string(kPath) + ":8: record version 9 is newer than this buzzpanel reads (2)"}},
        ReadCase{"version 1: a record from before versions, with fields it never had",
                 game(R"({"ev":"session","format":"brainring","t":1})"
                      "\n") +
                     R"({"ev":"undo","by":"remote","at":17,"loud":true,"why":null})"
                     "\n",
                 {},
                 false,
                 7}));

TEST(RecordRead, AVersionOneRecordReadsAsVersionOneAndThisOneWritesItsOwn) {
  const auto old = decodeRecordLine(R"({"ev":"session","format":"owngame","t":5})");
  ASSERT_TRUE(old);
  // A session line without a version field counts as version 1, not as the current one.
  EXPECT_EQ(std::get<rec::Session>(*old).version, 1);
  EXPECT_TRUE(std::get<rec::Session>(*old).started.empty());
  // Only the format is set, so the version written below is the default of the type.
  rec::Session fresh;  // as GameRecord makes one
  fresh.format = "owngame";
  const std::string now = encodeRecordLine(fresh);
  // The version must follow directly after the kind, and the comma after it keeps a longer number
  // with the same first digit from passing.
  EXPECT_EQ(now.rfind("{\"ev\":\"session\",\"version\":" + std::to_string(kRecordVersion) + ",", 0),
            0u)
      << now;
}

// The results of the whole game above: the damage cases are refused, not
// added up short; the game's name is its folder and start.
TEST(RecordRead, TheGameIsNamedByItsFolderAndStart) {
  MemoryFileSystem fs;
  fs.files[kPath] = game(
      encodeRecordLine(rec::Session{"brainring", 1, kRecordVersion, "2026-12-20T19:05:12+03:00"}));
  // The folder comes from the last argument, not from the path that was read. The name keeps the
  // start only to the minute, so 19:05:12 becomes 19:05, while the started field keeps the whole
  // text with its seconds and offset.
  const Results one =
      computeResults(readGameRecord(fs, kPath).lines, "game-record.jsonl", 10, "Клуб-А");
  ASSERT_EQ(one.games.size(), 1u);
  EXPECT_EQ(one.games[0].name, "Клуб-А/2026-12-20 19:05");
  EXPECT_EQ(one.games[0].started, "2026-12-20T19:05:12+03:00");
  // Without a folder the name is the start alone, with no slash before it.
  const Results old = computeResults(readGameRecord(fs, kPath).lines, "game-record.jsonl");
  EXPECT_EQ(old.games[0].name, "2026-12-20 19:05");
  fs.files[kPath] = kWhole;  // no start time: the file's name stands in
  // This folder differs from the one in the path, which shows that the argument decides.
  const Results unnamed =
      computeResults(readGameRecord(fs, kPath).lines, "game-record.jsonl", 10, "Клуб-Б");
  EXPECT_EQ(unnamed.games[0].name, "Клуб-Б/game-record.jsonl");
  // The same game twice (one record given twice, or one folder and minute).
  const Results summed = sumResults({one, one, unnamed});
  ASSERT_EQ(summed.games.size(), 3u);
  EXPECT_EQ(summed.games[0].name, "Клуб-А/2026-12-20 19:05");
  EXPECT_EQ(summed.games[1].name, "Клуб-А/2026-12-20 19:05 (2)");
  EXPECT_EQ(summed.games[2].name, "Клуб-Б/game-record.jsonl");
}

}  // namespace
}  // namespace buzz::testing
