/*
 * Turns a record line into one line of JSON and back, with a branch per kind on both sides, so the
 * keys of the two must agree. Encoding visits the variant and chains fields onto a small string
 * builder. Decoding parses the flat object, picks a branch by "ev" and pulls fields through a
 * checker that remembers the first bad key and carries on. That key is looked at once, after the
 * branches, so a partly filled line is dropped whole. The version probe stands apart and looks at
 * two keys only, so it can answer where full decoding fails.
 */
#include "record/RecordCodec.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "record/FlatJson.h"

namespace buzz {

namespace {

// Builds one line by appending, in call order. The constructor leaves the object open after "ev"
// and done() closes it: Line("undo").done() gives {"ev":"undo"} and a newline.
class Line {
 public:
  explicit Line(const char* ev) {
    out_ = "{\"ev\":\"";
    out_ += ev;
    out_ += '"';
  }
  Line& num(const char* key, std::int64_t v) {
    keyOf(key);
    out_ += std::to_string(v);
    return *this;
  }
  Line& str(const char* key, std::string_view v) {
    keyOf(key);
    // The value goes through the JSON escaper because team names and pack titles are free text; a
    // raw quote or newline would break the line.
    FlatJson::appendString(out_, v);
    return *this;
  }
  Line& flag(const char* key, bool v) {
    keyOf(key);
    out_ += v ? "true" : "false";
    return *this;
  }
  // Moves the text out, so the builder is spent after this call and takes no more fields.
  std::string done() {
    out_ += "}\n";
    return std::move(out_);
  }

 private:
  // The leading comma is right even for the first field, since "ev" always stands before it. Keys
  // are appended unescaped and must be plain words.
  void keyOf(const char* key) {
    out_ += ",\"";
    out_ += key;
    out_ += "\":";
  }
  std::string out_;
};

// The one place these words are spelled: kindOf searches by calling this, so writing and reading
// cannot drift apart. A new kind needs a case here and an entry in kindOf's list, or it is written
// but not read back.
const char* kindName(PressKind kind) {
  switch (kind) {
    case PressKind::Answer:
      return "answer";
    case PressKind::FalseStart:
      return "false_start";
    case PressKind::Purchase:
      return "purchase";
  }
  // Reached only by a value outside the enumerators, which the switch lets through.
  return "answer";
}

const char* verdictName(Verdict v) {
  switch (v) {
    case Verdict::Yes:
      return "yes";
    case Verdict::No:
      return "no";
    case Verdict::Cancel:
      return "cancel";
  }
  return "cancel";
}

const char* causeName(rec::Cause c) {
  switch (c) {
    case rec::Cause::Change:
      return "change";
    case rec::Cause::Undo:
      return "undo";
    case rec::Cause::Redo:
      return "redo";
  }
  return "change";
}

// A format's or a source's key as descriptors spell them: a short ASCII
// word, any format's or source's, known to this build or not.
std::optional<std::string> descriptorKey(const std::string& s) {
  // One to 32 bytes pass: "brainzion" does, while "Box" is refused for its capital. The key is
  // checked for shape alone, not looked up.
  if (s.empty() || s.size() > 32) return std::nullopt;
  for (const char c : s)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
      return std::nullopt;
  return s;
}

std::optional<PressKind> kindOf(const std::string& s) {
  for (const auto k : {PressKind::Answer, PressKind::FalseStart, PressKind::Purchase})
    if (s == kindName(k)) return k;
  return std::nullopt;
}

std::optional<Verdict> verdictOf(const std::string& s) {
  for (const auto v : {Verdict::Yes, Verdict::No, Verdict::Cancel})
    if (s == verdictName(v)) return v;
  return std::nullopt;
}

std::optional<rec::Cause> causeOf(const std::string& s) {
  for (const auto c : {rec::Cause::Change, rec::Cause::Undo, rec::Cause::Redo})
    if (s == causeName(c)) return c;
  return std::nullopt;
}

// Reads the fields of one line; any required one missing or out of range
// makes the whole line unreadable, and the first such key says why.
struct Fields {
  // Borrowed, so the parsed object must outlive this reader; decodeRecordLine keeps both as
  // locals.
  const FlatJson& j;
  const char* bad = nullptr;
  bool ok() const { return bad == nullptr; }
  // Keeps the first failure and ignores later ones, so the message names the earliest bad key in
  // reading order.
  void fail(const char* key) {
    if (bad == nullptr) bad = key;
  }
  // A failed read returns lo rather than stopping, so the caller's casts still get a value in
  // range; the line is refused at the end anyway.
  std::int64_t num(const char* key, std::int64_t lo, std::int64_t hi) {
    const auto v = j.num(key);
    if (!v || *v < lo || *v > hi) {
      fail(key);
      return lo;
    }
    return *v;
  }
  std::uint32_t ticks(const char* key) {
    // The upper bound is the largest 32-bit value, so the cast loses nothing.
    return static_cast<std::uint32_t>(num(key, 0, 0xFFFFFFFFLL));
  }
  // 2^53 is the end of the range in which a double holds every integer exactly.
  std::uint64_t q() { return static_cast<std::uint64_t>(num("q", 0, 1LL << 53)); }
  // Eight rows, counted from 0; the structs' default of -1 is refused.
  int row() { return static_cast<int>(num("row", 0, 7)); }
  std::int32_t i32(const char* key) {
    return static_cast<std::int32_t>(num(key, INT32_MIN, INT32_MAX));
  }
  std::string str(const char* key) {
    auto v = j.str(key);
    if (!v) {
      fail(key);
      return {};
    }
    return std::move(*v);
  }
  bool flag(const char* key) {
    const auto v = j.flag(key);
    if (!v) fail(key);
    return v.value_or(false);
  }
  // A word of a set (a format's or source's key, a verdict...).
  template <typename T>
  T word(const char* key, std::optional<T> (*of)(const std::string&)) {
    // ok() covers the fields read earlier too: once any has failed, the word is not looked up and
    // a default value is returned. T is deduced from the function passed, a string for
    // descriptorKey and an enum for the others.
    const std::string text = str(key);
    if (!ok()) return T{};
    auto v = of(text);
    if (!v) {
      fail(key);
      return T{};
    }
    return std::move(*v);
  }
};

Result<RecordLine, RecordLineError> fault(RecordLineFault code, std::string message) {
  return Result<RecordLine, RecordLineError>::failure({code, std::move(message)});
}

}  // namespace

// The kind is chosen at compile time by the type the variant holds. Values are written as they
// stand, with no range check; the ranges are enforced on reading.
std::string encodeRecordLine(const RecordLine& line) {
  return std::visit(
      [](const auto& l) -> std::string {
        using T = std::decay_t<decltype(l)>;
        if constexpr (std::is_same_v<T, rec::Session>) {
          Line out("session");
          out.num("version", l.version).str("format", l.format).num("t", l.t);
          // An empty start time is left out, and the decoder turns the missing key back into an
          // empty string.
          if (!l.started.empty()) out.str("started", l.started);
          return out.done();
        } else if constexpr (std::is_same_v<T, rec::Team>) {
          return Line("team")
              .num("row", l.row)
              .str("name", l.name)
              .num("button", l.button)
              .num("score", l.score)
              .num("money", l.money)
              .done();
        } else if constexpr (std::is_same_v<T, rec::Question>) {
          Line out("question");
          out.num("q", static_cast<std::int64_t>(l.q))
              .str("stake", l.stake)
              .flag("doubled", l.doubled)
              .num("t", l.t);
          // Fields older readers pass over: no new version.
          if (!l.pack.empty()) {
            // The pack's name gates the rest: with no pack, a round, theme, price or number set in
            // the struct is not written.
            out.str("pack", l.pack);
            // The round's name goes only with a number above 0, so a list, whose roundNo is 0,
            // writes neither.
            if (l.roundNo > 0) out.num("round_no", l.roundNo).str("round", l.round);
            if (!l.theme.empty()) out.str("theme", l.theme);
            // Tested for presence, not value, so a price of 0 is still written.
            if (l.price) out.num("price", *l.price);
            if (l.number > 0) out.num("number", l.number);
          }
          return out.done();
        } else if constexpr (std::is_same_v<T, rec::TimeCalled>) {
          return Line("time").num("q", static_cast<std::int64_t>(l.q)).num("t", l.t).done();
        } else if constexpr (std::is_same_v<T, rec::Signal>) {
          return Line("signal")
              .num("q", static_cast<std::int64_t>(l.q))
              .num("seconds", l.seconds)
              .num("t", l.t)
              .done();
        } else if constexpr (std::is_same_v<T, rec::Press>) {
          Line out("press");
          out.num("q", static_cast<std::int64_t>(l.q))
              .num("row", l.row)
              .str("team", l.team)
              .num("button", l.button)
              .str("source", l.source)
              .num("t", l.t)
              .num("event", l.event)
              .flag("eligible", l.eligible)
              .flag("false_start", l.falseStart);
          // No reaction means no key, which keeps it distinct from a reaction of 0 ticks.
          if (l.reaction) out.num("reaction", *l.reaction);
          return out.done();
        } else if constexpr (std::is_same_v<T, rec::Judged>) {
          Line out("judged");
          out.num("q", static_cast<std::int64_t>(l.q))
              .num("row", l.row)
              .str("team", l.team)
              .str("kind", kindName(l.kind))
              .num("event", l.event)
              .num("tied", l.tied);
          if (l.reactionMs) out.num("shown_ms", *l.reactionMs);
          return out.done();
        } else if constexpr (std::is_same_v<T, rec::VerdictLine>) {
          return Line("verdict")
              .num("q", static_cast<std::int64_t>(l.q))
              .num("row", l.row)
              .str("team", l.team)
              .str("verdict", verdictName(l.verdict))
              .done();
        } else if constexpr (std::is_same_v<T, rec::Score>) {
          Line out("score");
          out.num("q", static_cast<std::int64_t>(l.q))
              .num("row", l.row)
              .str("team", l.team)
              .num("score", l.score)
              .num("money", l.money)
              .str("cause", causeName(l.cause))
              .num("step", static_cast<std::int64_t>(l.step));
          // Written only when true; the decoder reads a missing key as false.
          if (l.recovered) out.flag("recovered", true);
          return out.done();
        } else if constexpr (std::is_same_v<T, rec::Undo>) {
          return Line("undo").done();
        } else {
          // A kind added to the variant without a branch above stops the build here instead of
          // being written as "redo".
          static_assert(std::is_same_v<T, rec::Redo>);
          return Line("redo").done();
        }
      },
      line);
}

Result<RecordLine, RecordLineError> decodeRecordLine(std::string_view text) {
  const auto json = FlatJson::parse(text);
  if (!json) {
    return fault(RecordLineFault::NotAnObject,
                 "not a line of the record (one JSON object of strings and integers)");
  }
  const auto ev = json->str("ev");
  if (!ev) {
    return fault(RecordLineFault::NoKind, "no \"ev\"");
  }
  Fields f{*json};
  RecordLine out;
  if (*ev == "session") {
    rec::Session l;
    // The range applies only when a number is present: none gives 1, while 0 is a bad field.
    l.version = json->num("version") ? static_cast<int>(f.num("version", 1, INT32_MAX)) : 1;
    l.format = f.word("format", descriptorKey);
    l.t = f.ticks("t");
    l.started = json->str("started").value_or("");
    out = std::move(l);
  } else if (*ev == "team") {
    rec::Team l;
    l.row = f.row();
    l.name = f.str("name");
    l.button = static_cast<int>(f.num("button", 0, 12));
    l.score = f.i32("score");
    l.money = f.i32("money");
    out = std::move(l);
  } else if (*ev == "question") {
    // Braced initialisers run left to right, so the keys are checked in this order: a line lacking
    // both "q" and "t" is reported for "q".
    rec::Question l{f.q(), f.str("stake"), f.flag("doubled"), f.ticks("t")};
    l.pack = json->str("pack").value_or("");
    // Absent leaves the default 0, but a number below 1 fails the line; "number" follows the same
    // rule.
    if (json->num("round_no")) l.roundNo = static_cast<int>(f.num("round_no", 1, INT32_MAX));
    l.round = json->str("round").value_or("");
    l.theme = json->str("theme").value_or("");
    if (json->num("price")) l.price = f.i32("price");
    if (json->num("number")) l.number = static_cast<int>(f.num("number", 1, INT32_MAX));
    out = std::move(l);
  } else if (*ev == "time") {
    out = rec::TimeCalled{f.q(), f.ticks("t")};
  } else if (*ev == "signal") {
    out = rec::Signal{f.q(), static_cast<int>(f.num("seconds", 0, 3600)), f.ticks("t")};
  } else if (*ev == "press") {
    rec::Press l;
    l.q = f.q();
    l.row = f.row();
    l.team = f.str("team");
    l.button = static_cast<int>(f.num("button", 0, 12));
    l.source = f.word("source", descriptorKey);
    l.t = f.ticks("t");
    l.event = f.ticks("event");
    l.eligible = f.flag("eligible");
    l.falseStart = f.flag("false_start");
    // Taken as it is, with no range check, and left empty when there is no number.
    l.reaction = json->num("reaction");
    out = std::move(l);
  } else if (*ev == "judged") {
    rec::Judged l;
    l.q = f.q();
    l.row = f.row();
    l.team = f.str("team");
    l.kind = f.word("kind", kindOf);
    l.event = f.ticks("event");
    // At least the pressing team itself, at most one per row.
    l.tied = static_cast<int>(f.num("tied", 1, 8));
    if (json->num("shown_ms")) l.reactionMs = f.ticks("shown_ms");
    out = std::move(l);
  } else if (*ev == "verdict") {
    rec::VerdictLine l;
    l.q = f.q();
    l.row = f.row();
    l.team = f.str("team");
    l.verdict = f.word("verdict", verdictOf);
    out = std::move(l);
  } else if (*ev == "score") {
    rec::Score l;
    l.q = f.q();
    l.row = f.row();
    l.team = f.str("team");
    l.score = f.i32("score");
    l.money = f.i32("money");
    l.cause = f.word("cause", causeOf);
    l.step = static_cast<std::uint64_t>(f.num("step", 0, 1LL << 53));
    l.recovered = json->flag("recovered").value_or(false);
    out = std::move(l);
  } else if (*ev == "undo") {
    out = rec::Undo{};
  } else if (*ev == "redo") {
    out = rec::Redo{};
  } else {
    // Quoted and escaped as JSON, cut at a whole character: the reason goes to a terminal.
    std::size_t keep = std::min<std::size_t>(ev->size(), 40);
    while (keep < ev->size() && keep > 0 &&
           (static_cast<unsigned char>((*ev)[keep]) & 0xC0) == 0x80)
      --keep;
    std::string shown;
    FlatJson::appendString(shown, ev->substr(0, keep));
    return fault(RecordLineFault::UnknownKind,
                 "unknown kind of line " + shown + (keep < ev->size() ? "…" : ""));
  }
  if (!f.ok()) {
    return fault(RecordLineFault::BadField,
                 "\"" + std::string(f.bad) + "\" missing or not as the record writes it");
  }
  return out;
}

// Does not go through the field checker, so a session line with an unreadable format or time still
// tells its version. A declared version outside 1 to 2147483647 gives empty, not 1.
std::optional<int> sessionVersionOf(std::string_view text) {
  const auto json = FlatJson::parse(text);
  if (!json || json->str("ev") != std::optional<std::string>("session")) return std::nullopt;
  const auto v = json->num("version");
  if (!v) return 1;
  if (*v < 1 || *v > INT32_MAX) return std::nullopt;
  return static_cast<int>(*v);
}

}  // namespace buzz
