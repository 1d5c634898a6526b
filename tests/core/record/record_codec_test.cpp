// The record's lines read back as written, and what the reader refuses.

#include <gtest/gtest.h>

#include <ostream>

#include "record/RecordCodec.h"

namespace buzz {
namespace {

// Samples for the round trip, picked so that optional fields appear both set and unset: a press
// with and without a reaction, a session with and without a start time, a judgement with and
// without its last number. A new kind of line or a new optional field needs an entry here, or the
// test below never sees it.
std::vector<RecordLine> everyKind() {
  // The quotes and the line break in the team's name must leave the encoder escaped, or the press
  // would spread over two lines. 0xFFFFFFF0 is 4294967280, too large for a signed 32-bit integer,
  // so the time has to be read as unsigned.
  rec::Press press{7, 2, "Сова \"ночная\"\n", 3, "phone", 0xFFFFFFF0u, 2, true, false, 1234};
  rec::Press early = press;
  early.reaction.reset();
  early.falseStart = true;
  // A source this build does not know reads back by its own key.
  early.source = "remote-buzzer";
  // The two pack questions split the optional fields between them: this one has a round, a theme
  // and a price but sets no number, the next has a number and sets no round or price. Each must
  // come back without gaining the other's fields.
  rec::Question cell{8, "300", false, 120};
  cell.pack = "Кубок";
  cell.roundNo = 2;
  cell.round = "Финал";
  cell.theme = "Реки";
  cell.price = 300;
  rec::Question listed{9, "1", false, 130};
  listed.pack = "ринг.txt";
  listed.number = 14;
  return {rec::Session{"owngame", 5, kRecordVersion, "2026-12-20T19:05:12+03:00"},
          rec::Session{"brainring", 6, 1, ""},
          rec::Team{0, "<b>&amp;</b> \x01", 12, -30, 200},
          rec::Question{7, "x2", true, 99},
          cell,
          listed,
          rec::TimeCalled{7, 100},
          rec::Signal{7, 20, 101},
          press,
          early,
          rec::Judged{7, 2, "A", PressKind::Purchase, 2, 3, 312u},
          rec::Judged{7, 2, "A", PressKind::FalseStart, 1, 1, std::nullopt},
          rec::VerdictLine{7, 2, "A", Verdict::No},
          rec::Score{7, 2, "A", -10, 0, rec::Cause::Redo, 0},
          rec::Score{7, 2, "A", 3, 150, rec::Cause::Change, 4, true},
          rec::Undo{},
          rec::Redo{}};
}

// The decoded line is encoded again and compared as text, so the decoder may neither lose nor
// alter a field that the encoder writes.
TEST(RecordCodec, EveryKindReadsBackAsWrittenOnOneLine) {
  for (const RecordLine& line : everyKind()) {
    const std::string text = encodeRecordLine(line);
    // The first line break found must also be the last character, which rules out a raw one inside
    // a name.
    ASSERT_EQ(text.find('\n'), text.size() - 1) << text;
    // No raw markup reaches the file: a line pasted into a page stays text.
    EXPECT_EQ(text.find_first_of("<>&"), std::string::npos) << text;
    // The decoder is given the line without its line end, as the refused lines further down are
    // written too.
    const auto back = decodeRecordLine(std::string_view(text).substr(0, text.size() - 1));
    ASSERT_TRUE(back) << text;
    EXPECT_EQ(encodeRecordLine(*back), text);
  }
}

TEST(RecordCodec, AQuestionLineWithoutPackFieldsReadsAsNoPack) {
  const auto back =
      decodeRecordLine(R"({"ev":"question","q":3,"stake":"20","doubled":true,"t":5})");
  ASSERT_TRUE(back);
  const auto& q = std::get<rec::Question>(*back);
  EXPECT_EQ(q.stake, "20");
  EXPECT_TRUE(q.pack.empty());
  EXPECT_FALSE(q.price);
  // The text must match the input byte for byte apart from the line end: pack fields that were
  // absent are left out, not written as empty strings or zeros.
  EXPECT_EQ(encodeRecordLine(*back),
            "{\"ev\":\"question\",\"q\":3,\"stake\":\"20\",\"doubled\":true,\"t\":5}\n");
}

// A line without its line end, and the fault that the decoder must name for it.
struct RefusedLine {
  const char* text;
  RecordLineFault fault;
};
// The line itself in a failure's name, not its bytes.
void PrintTo(const RefusedLine& line, std::ostream* out) {
  *out << line.text;
}
class RecordCodecRefuses : public ::testing::TestWithParam<RefusedLine> {};

// The refusal is asserted first because the checks after it read the error, which is there only
// when no line was decoded. The message must not be empty, but its wording is left free here.
TEST_P(RecordCodecRefuses, ALineThatIsNotWholeAndSaysWhy) {
  const auto line = decodeRecordLine(GetParam().text);
  ASSERT_FALSE(line) << GetParam().text;
  EXPECT_EQ(line.error().code, GetParam().fault) << GetParam().text << ": " << line.error().message;
  EXPECT_FALSE(line.error().message.empty());
}

// For text that does not parse as one whole object of strings and integers; the kind does not
// matter then. An "undo" without its closing brace gets this fault although its kind is known.
constexpr auto kNotAnObject = RecordLineFault::NotAnObject;
// For an object that parses and has a known kind, but where a field is missing or outside its
// range. 2147483648 is one more than a signed 32-bit integer holds, so it is a bad field, while
// the fraction 1.5 already fails as an object.
constexpr auto kBadField = RecordLineFault::BadField;

INSTANTIATE_TEST_SUITE_P(
    Lines, RecordCodecRefuses,
    ::testing::Values(
        // torn mid-line, as a crash leaves it
        RefusedLine{R"({"ev":"verdict","q":1,"row":0,"team":"A","verd)", kNotAnObject},
        RefusedLine{R"({"ev":"verdict","q":1,"row":0,"team":"A","verdict":"yes")", kNotAnObject},
        // an unknown kind, a missing field, a value out of range
        RefusedLine{R"({"ev":"teleport"})", RecordLineFault::UnknownKind},
        RefusedLine{R"({"ev":"undo")", kNotAnObject},
        RefusedLine{R"({"q":1})", RecordLineFault::NoKind},
        RefusedLine{
            R"({"ev":"score","q":1,"row":0,"team":"A","score":1,"money":0,"cause":"change"})",
            kBadField},
        RefusedLine{R"({"ev":"team","row":8,"name":"A","button":1,"score":0,"money":0})",
                    kBadField},
        RefusedLine{R"({"ev":"team","row":0,"name":"A","button":13,"score":0,"money":0})",
                    kBadField},
        RefusedLine{
            R"({"ev":"score","q":1,"row":0,"team":"A","score":2147483648,"money":0,"cause":"change","step":1})",
            kBadField},
        // a format's or a source's key no descriptor could have
        RefusedLine{
            R"({"ev":"press","q":1,"row":0,"team":"A","button":1,"source":"","t":1,"event":1,"eligible":true,"false_start":false})",
            kBadField},
        RefusedLine{
            R"({"ev":"press","q":1,"row":0,"team":"A","button":1,"source":"Пульт","t":1,"event":1,"eligible":true,"false_start":false})",
            kBadField},
        RefusedLine{R"({"ev":"session","format":"","t":1})", kBadField},
        RefusedLine{R"({"ev":"session","format":"<b>x</b>","t":1})", kBadField},
        // not the JSON the record writes
        RefusedLine{R"({"ev":"question","q":1.5,"stake":"","doubled":false,"t":1})", kNotAnObject},
        RefusedLine{R"({"ev":"question","q":1,"stake":"\ud800","doubled":false,"t":1})",
                    kNotAnObject},
        RefusedLine{
            R"({"ev":"question","q":1,"stake":"","doubled":false,"t":1,"pack":"P","price":2147483648})",
            kBadField},
        RefusedLine{
            R"({"ev":"question","q":1,"stake":"","doubled":false,"t":1,"pack":"P","number":0})",
            kBadField},
        RefusedLine{"{\"ev\":\"team\",\"row\":0,\"name\":\"\xC0\xAF\",\"button\":1,\"score\":0,"
                    "\"money\":0}",
                    kNotAnObject},
        RefusedLine{R"({"ev":"undo"} {"ev":"redo"})", kNotAnObject},
        RefusedLine{R"(["ev","undo"])", kNotAnObject}, RefusedLine{"", kNotAnObject}));

}  // namespace
}  // namespace buzz
