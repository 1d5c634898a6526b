/*
 * Turns finished Results into the texts of four reports: an event CSV, a standings CSV, an HTML
 * page with two inline SVG charts, and JSON. Each public function walks the same Results, appends
 * to one string and returns it, and nothing is kept between calls. The CSV and HTML reports take
 * their wording and decimal mark from reportWords, while the JSON has fixed keys and a point. Text
 * is escaped at the moment it is appended, by csvText, esc or FlatJson::appendString, so the
 * helpers that join pieces together expect cells that are ready. The charts rely on standings and
 * series sharing one order and on reactions being sorted.
 */
#include "record/Reports.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

#include "record/FlatJson.h"

namespace buzz {

namespace {

// ---- CSV ----

// A cell of text from a record: quoted when it holds the separator, a quote
// or a line end; a leading character a spreadsheet reads as a formula gets an
// apostrophe in front (the usual guard against CSV injection).
std::string csvText(std::string_view text) {
  std::string cell;
  if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos)
    cell += '\'';
  cell.append(text);
  // The apostrophe is already in the cell here, so it lands inside the quotes: the text =a"b first
  // becomes '=a"b and leaves as "'=a""b". A cell with none of these four characters goes out bare.
  if (cell.find_first_of(";\"\r\n") == std::string::npos) return cell;
  std::string quoted = "\"";
  for (const char c : cell) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

// Rows of ';'-separated cells, each ended by CRLF, after a byte-order mark.
class CsvWriter {
 public:
  // The mark is the first thing in the buffer, so even a report without rows begins with it.
  // Spreadsheets use it to recognise UTF-8.
  CsvWriter() : out_("\xEF\xBB\xBF") {}
  void row(std::initializer_list<std::string> cells) { row(std::vector<std::string>(cells)); }
  // Writes the cells as they are. Text must have gone through csvText beforehand, or a ';' in it
  // would shift the columns after it.
  void row(const std::vector<std::string>& cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
      if (i > 0) out_ += ';';
      out_ += cells[i];
    }
    out_ += "\r\n";
  }
  // Moves the buffer out, so this is the last call on a writer: rows added afterwards would have
  // no byte-order mark in front.
  std::string done() { return std::move(out_); }

 private:
  std::string out_;
};

// The switch has no default, so that a compiler can warn when a verdict is added. A value outside
// the three falls through to the word for a cancel.
const char* verdictWord(Verdict v, const ReportWords& w) {
  switch (v) {
    case Verdict::Yes:
      return w.yes;
    case Verdict::No:
      return w.no;
    case Verdict::Cancel:
      return w.cancel;
  }
  return w.cancel;
}

// ---- HTML ----

std::string esc(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      // The cast matters where char is signed: the bytes of a UTF-8 letter would be negative,
      // count as below 0x20 and turn into spaces. A carriage return does become a space; tab and
      // line feed stay.
      default:
        // Control characters are not allowed in XML; a record should hold none.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n') {
          out += ' ';
        } else {
          out += c;
        }
    }
  }
  return out;
}

// The unit is not escaped here, so callers pass the whole result through esc. The CSV reports
// leave such a cell empty instead of showing a dash.
std::string msOrDash(const std::optional<std::int64_t>& ticks, const ReportWords& w) {
  return ticks ? formatMs(*ticks, w.decimal) + " " + w.ms : "—";
}

// Distinct colours for up to eight teams, then again.
constexpr const char* kColours[] = {"#1f77b4", "#d62728", "#2ca02c", "#ff7f0e",
                                    "#9467bd", "#8c564b", "#e377c2", "#17becf"};

// The index is the team's position in the standings. Both charts use the same one, so a team has
// the same colour in each; index 8 takes the colour of index 0 again.
const char* colour(std::size_t i) {
  return kColours[i % (sizeof kColours / sizeof kColours[0])];
}

// One decimal is enough for SVG coordinates and keeps the page small: 335 becomes "335.0".
std::string num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

// The legend stands under the plot, one team a line, so that every name is
// whole however long (an SVG text never wraps).
constexpr double kLegendLine = 16;

// Draws each team's score over the questions. The plot takes the top 260 units and the legend is
// stacked below it, so the height of the drawing grows with the number of teams: three teams give
// 260 + 3 * 16 + 6 = 314.
void scoreChart(std::string& out, const Results& r, const ReportWords& w) {
  constexpr double kW = 640, kH = 260, kL = 50, kR = 20, kT = 10, kB = 30;
  // A line needs both its points and the team's name, so only indexes present in both vectors are
  // drawn.
  const std::size_t named = std::min(r.series.size(), r.standings.size());
  const double height = kH + kLegendLine * static_cast<double>(named) + 6;
  // Starting from 1, 0 and 1 keeps both divisors below from being zero when there are no points or
  // all scores are 0. It also keeps 0 within lo..hi, so the zero line falls inside the plot.
  std::uint64_t maxQ = 1;
  std::int32_t lo = 0, hi = 1;
  for (const auto& s : r.series)
    for (const ScorePoint& p : s) {
      maxQ = std::max(maxQ, p.q);
      lo = std::min(lo, p.score);
      hi = std::max(hi, p.score);
    }
  // Question 0 is at the left axis and the last question at the right edge. With maxQ 10, question
  // 5 is at 50 + 570 * 5 / 10 = 335.
  const auto x = [&](std::uint64_t q) {
    return kL + (kW - kL - kR) * static_cast<double>(q) / static_cast<double>(maxQ);
  };
  // SVG's y grows downwards, hence the 1 minus. With scores from -100 to 300, a score of 0 is at
  // 10 + 220 * (1 - 100 / 400) = 175, the top score at 10 and the lowest at 230.
  const auto y = [&](std::int32_t s) {
    return kT + (kH - kT - kB) * (1.0 - static_cast<double>(s - lo) / static_cast<double>(hi - lo));
  };
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"chart\" viewBox=\"0 0 " + num(kW) +
         " " + num(height) + "\" role=\"img\"><title>" + esc(w.scoreChart) + "</title>\n";
  // The horizontal axis is drawn at score 0, not at the bottom, so negative scores run below it.
  out += "<line x1=\"" + num(kL) + "\" y1=\"" + num(y(0)) + "\" x2=\"" + num(kW - kR) + "\" y2=\"" +
         num(y(0)) + "\" stroke=\"#999\"/>\n";
  out += "<line x1=\"" + num(kL) + "\" y1=\"" + num(kT) + "\" x2=\"" + num(kL) + "\" y2=\"" +
         num(kH - kB) + "\" stroke=\"#999\"/>\n";
  out += "<text x=\"" + num(kL - 4) + "\" y=\"" + num(y(hi) + 4) + "\" text-anchor=\"end\">" +
         std::to_string(hi) + "</text>\n";
  out += "<text x=\"" + num(kL - 4) + "\" y=\"" + num(y(lo) + 4) + "\" text-anchor=\"end\">" +
         std::to_string(lo) + "</text>\n";
  out += "<text x=\"" + num(kW - kR) + "\" y=\"" + num(kH - 8) + "\" text-anchor=\"end\">" +
         esc(w.question) + " " + std::to_string(maxQ) + "</text>\n";
  // A team without points gets no line but keeps its legend entry, so the legend lists the teams
  // in the order of the standings without gaps.
  for (std::size_t i = 0; i < named; ++i) {
    const auto& s = r.series[i];
    if (!s.empty()) {
      out += "<polyline fill=\"none\" stroke-width=\"2\" stroke=\"" + std::string(colour(i)) +
             "\" points=\"";
      for (const ScorePoint& p : s) out += num(x(p.q)) + "," + num(y(p.score)) + " ";
      out += "\"/>\n";
    }
    // Baseline of this team's legend text: 272 for the first team, then 16 lower for each next
    // one. The colour sample is drawn 4 higher, about the middle of the letters.
    const double ly = kH + kLegendLine * static_cast<double>(i + 1) - 4;
    out += "<line x1=\"" + num(kL) + "\" y1=\"" + num(ly - 4) + "\" x2=\"" + num(kL + 20) +
           "\" y2=\"" + num(ly - 4) + "\" stroke-width=\"3\" stroke=\"" + colour(i) + "\"/>\n";
    out += "<text x=\"" + num(kL + 26) + "\" y=\"" + num(ly) + "\" fill=\"" + colour(i) + "\">" +
           esc(r.standings[i].name) + " (" + std::to_string(r.standings[i].score) + ")</text>\n";
  }
  out += "</svg>\n";
}

// Each team's name stands over its row of dots, so that a long one is whole.
void spreadChart(std::string& out, const Results& r, const ReportWords& w) {
  constexpr double kW = 640, kL = 20, kR = 20, kRow = 34;
  std::int64_t hi = 1;
  for (const TeamResult& t : r.standings)
    if (!t.reactions.empty()) hi = std::max(hi, t.reactions.back());
  const double h = kRow * static_cast<double>(r.standings.size()) + 30;
  // Zero is at 20 and the slowest reaction at 620: with hi 4000, a reaction of 1000 ticks is at 20
  // + 600 * 1000 / 4000 = 170.
  const auto x = [&](std::int64_t v) {
    return kL + (kW - kL - kR) * static_cast<double>(v) / static_cast<double>(hi);
  };
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"chart\" viewBox=\"0 0 " + num(kW) +
         " " + num(h) + "\" role=\"img\"><title>" + esc(w.spreadChart) + "</title>\n";
  for (std::size_t i = 0; i < r.standings.size(); ++i) {
    const TeamResult& t = r.standings[i];
    // Centre line of the row: 26, 60, 94 and so on. The name is set 12 above it, clear of the dots
    // and of the median tick, which reaches 7 up and down.
    const double cy = 26 + kRow * static_cast<double>(i);
    out += "<text x=\"" + num(kL) + "\" y=\"" + num(cy - 12) + "\">" + esc(t.name) + "</text>\n";
    // The name is already written and the row keeps its height. What follows needs at least one
    // reaction: front and back of an empty vector are undefined, and medianReaction would hold no
    // value to dereference.
    if (t.reactions.empty()) continue;
    out += "<line x1=\"" + num(x(t.reactions.front())) + "\" y1=\"" + num(cy) + "\" x2=\"" +
           num(x(t.reactions.back())) + "\" y2=\"" + num(cy) + "\" stroke=\"#bbb\"/>\n";
    for (const std::int64_t v : t.reactions)
      out += "<circle cx=\"" + num(x(v)) + "\" cy=\"" + num(cy) + "\" r=\"3\" fill=\"" + colour(i) +
             "\"/>\n";
    const double m = x(*t.medianReaction());
    out += "<line x1=\"" + num(m) + "\" y1=\"" + num(cy - 7) + "\" x2=\"" + num(m) + "\" y2=\"" +
           num(cy + 7) + "\" stroke=\"#000\" stroke-width=\"2\"/>\n";
  }
  out += "<text x=\"" + num(kL) + "\" y=\"" + num(h - 6) + "\">0</text>\n";
  // The right end of the scale is labelled with the slowest reaction, the value x puts there.
  out += "<text x=\"" + num(kW - kR) + "\" y=\"" + num(h - 6) + "\" text-anchor=\"end\">" +
         formatMs(hi, w.decimal) + " " + esc(w.ms) + "</text>\n";
  out += "</svg>\n";
}

std::string rangeTitle(const Results& r, std::size_t i, const ReportWords& w) {
  // Range i counts from 0. With 7 questions in ranges of 3, index 0 gives "1–3" after the plural
  // word, and index 2 holds only question 7 and gets the singular word with one number.
  const QuestionRange range = questionRange(r, i);
  if (range.first == range.last)
    return std::string(w.oneQuestion) + " " + std::to_string(range.first);
  return std::string(w.questions) + " " + std::to_string(range.first) + "–" +
         std::to_string(range.last);
}

// ---- JSON ----

void jsonOptional(std::string& out, const char* key, const std::optional<std::int64_t>& ticks) {
  // The leading comma means that a member must already stand before this one in the object. The
  // key is written without escaping, so it has to be a plain literal.
  out += ",\"";
  out += key;
  out += "\":";
  // JSON numbers take a point whatever the report language, so the decimal mark is fixed here. The
  // value goes out as a bare number, not a string.
  out += ticks ? formatMs(*ticks, '.') : "null";
}

// For vectors of integers, which need neither quotes nor escaping. An empty vector gives "[]", and
// the leading comma asks for an earlier member, as in jsonOptional.
template <typename T>
void jsonArray(std::string& out, const char* key, const std::vector<T>& values) {
  out += ",\"";
  out += key;
  out += "\":[";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += ',';
    out += std::to_string(values[i]);
  }
  out += ']';
}

}  // namespace

std::string formatMs(std::int64_t ticks, char decimal) {
  // The sign is set aside because the whole part can be zero: -5 ticks gives 5 / 10 = 0 and 5 % 10
  // = 5, so "-0.5" would lose its minus if it were left to the quotient.
  const bool negative = ticks < 0;
  const std::uint64_t a =
      negative ? static_cast<std::uint64_t>(-ticks) : static_cast<std::uint64_t>(ticks);
  std::string s = negative ? "-" : "";
  s += std::to_string(a / 10);
  s += decimal;
  s += static_cast<char>('0' + a % 10);
  return s;
}

std::string sourceWord(std::string_view key, const ReportWords& words) {
  for (const ReportWords::SourceWord& s : words.sourceWords)
    if (key == s.key) return s.word;
  // An unlisted source still shows up in the report, under its key, which callers must escape like
  // other text from the record.
  return std::string(key);
}

std::string csvReport(const Results& r, ReportLanguage language) {
  const ReportWords& w = reportWords(language);
  CsvWriter out;
  // Twelve columns serve both kinds of row. The rows below fill the same twelve positions, so a
  // new column has to go into the header, the press row and the verdict row alike.
  out.row({csvText(w.gameNamed), csvText(w.question), csvText(w.row), csvText(w.team),
           csvText(w.source), csvText(std::string(w.time) + ", " + w.ms),
           csvText(std::string(w.reaction) + ", " + w.ms), csvText(w.falseStart), csvText(w.event),
           csvText(w.verdictColumn), csvText(w.points), csvText(w.undone)});
  for (const ResultEvent& e : r.events) {
    // The sign is tested before the cast, as a negative index would become a huge unsigned one. An
    // event whose game is not in the list gets an empty game cell.
    const std::string game = e.game >= 0 && static_cast<std::size_t>(e.game) < r.games.size()
                                 ? r.games[e.game].name
                                 : "";
    if (e.kind == ResultEvent::Kind::Press) {
      // Numbers skip csvText on purpose: it would put an apostrophe in front of a minus sign and
      // make text of the number. The last three cells belong to verdicts and stay empty.
      out.row({csvText(game), std::to_string(e.q), csvText(w.press), csvText(e.team),
               csvText(sourceWord(e.source, w)), formatMs(e.t, w.decimal),
               e.reaction ? formatMs(*e.reaction, w.decimal) : "", e.falseStart ? "1" : "0",
               std::to_string(e.event), "", "", ""});
    } else {
      // The five empty cells are source, time, reaction, false start and event, which only a press
      // has.
      out.row({csvText(game), std::to_string(e.q), csvText(w.verdict), csvText(e.team), "", "", "",
               "", "", csvText(verdictWord(e.verdict, w)), std::to_string(e.points),
               e.undone ? "1" : "0"});
    }
  }
  return out.done();
}

std::string standingsCsvReport(const Results& r, ReportLanguage language) {
  const ReportWords& w = reportWords(language);
  // With a single game the column of its points would repeat the score, so the columns per game
  // appear from two games on.
  const bool several = r.games.size() > 1;
  CsvWriter out;
  std::vector<std::string> head{csvText(w.place),
                                csvText(w.team),
                                csvText(w.score),
                                csvText(w.right),
                                csvText(w.wrong),
                                csvText(w.falseStarts),
                                csvText(w.firstPresses),
                                csvText(std::string(w.median) + ", " + w.ms),
                                csvText(std::string(w.best) + ", " + w.ms)};
  if (several)
    for (const Results::Game& g : r.games)
      head.push_back(csvText(std::string(w.gamePoints) + " " + g.name));
  // A question pack's rounds, then its themes, as the HTML report's tables.
  for (const std::string& round : r.rounds)
    head.push_back(csvText(std::string(w.byRound) + ": " + round));
  for (const std::string& theme : r.themes)
    head.push_back(csvText(std::string(w.byTheme) + ": " + theme));
  // The order of the head built above is the order in which the cells are pushed below: fixed
  // columns, games, rounds, themes. A change to one needs the same change to the other.
  out.row(head);
  const auto ms = [&w](const std::optional<std::int64_t>& ticks) {
    return ticks ? formatMs(*ticks, w.decimal) : std::string();
  };
  for (const TeamResult& t : r.standings) {
    std::vector<std::string> cells{
        std::to_string(t.place),        csvText(t.name),         std::to_string(t.score),
        std::to_string(t.right),        std::to_string(t.wrong), std::to_string(t.falseStarts),
        std::to_string(t.firstPresses), ms(t.medianReaction()),  ms(t.bestReaction())};
    // A team's vector may be shorter than the list of columns. An empty cell is pushed in that
    // case, so that the later columns stay under their heads.
    if (several)
      for (std::size_t g = 0; g < r.games.size(); ++g)
        cells.push_back(g < t.scoreByGame.size() ? std::to_string(t.scoreByGame[g]) : "");
    for (std::size_t i = 0; i < r.rounds.size(); ++i)
      cells.push_back(i < t.pointsByRound.size() ? std::to_string(t.pointsByRound[i]) : "");
    for (std::size_t i = 0; i < r.themes.size(); ++i)
      cells.push_back(i < t.pointsByTheme.size() ? std::to_string(t.pointsByTheme[i]) : "");
    out.row(cells);
  }
  return out.done();
}

std::string htmlReport(const Results& r, ReportLanguage language) {
  const ReportWords& w = reportWords(language);
  const bool several = r.games.size() > 1;
  std::string out;
  // The page has to be well-formed XML as well as HTML, hence the namespace and the closed empty
  // tags such as <meta/> and <br/>.
  out += "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"";
  // A language other than English is marked as Russian.
  out += language == ReportLanguage::English ? "en" : "ru";
  out += "\">\n<head>\n<meta charset=\"utf-8\"/>\n<title>" + esc(w.title) + "</title>\n";
  out +=
      "<style>\n"
      "@page { size: A4; margin: 15mm; }\n"
      "body { font-family: sans-serif; font-size: 11pt; color: #000; }\n"
      "table { border-collapse: collapse; margin: 0 0 1em 0; }\n"
      "th, td { border: 1px solid #888; padding: 2px 6px; text-align: right; }\n"
      "th.name, td.name { text-align: left; }\n"
      "h2 { font-size: 13pt; page-break-after: avoid; }\n"
      "svg.chart { width: 100%; max-width: 180mm; font-size: 11px; page-break-inside: avoid; }\n"
      "</style>\n</head>\n<body>\n";
  out += "<h1>" + esc(w.title) + "</h1>\n<p>" + esc(several ? w.gamesNamed : w.gameNamed) + ": ";
  // With several games each one gets a number, counted from 1, which returns in the column heads
  // of the standings table.
  for (std::size_t g = 0; g < r.games.size(); ++g) {
    if (g > 0) out += "; ";
    if (several) out += std::to_string(g + 1) + ". ";
    out += esc(r.games[g].name) + " (" + esc(w.questionCount) + ": " +
           std::to_string(r.games[g].questions) + ")";
  }
  out += "</p>\n";

  out += "<h2>" + esc(w.standings) + "</h2>\n<table>\n<tr><th>" + esc(w.place) +
         "</th><th class=\"name\">" + esc(w.team) + "</th>";
  if (several)
    for (std::size_t g = 0; g < r.games.size(); ++g)
      out += "<th>" + esc(w.game) + " " + std::to_string(g + 1) + "<br/>" + esc(r.games[g].name) +
             "</th>";
  // The last column holds the same t.score in both cases, headed as a total when there are several
  // games to add up.
  out += "<th>" + esc(several ? w.total : w.score) + "</th></tr>\n";
  for (const TeamResult& t : r.standings) {
    out +=
        "<tr><td>" + std::to_string(t.place) + "</td><td class=\"name\">" + esc(t.name) + "</td>";
    if (several)
      for (std::size_t g = 0; g < r.games.size(); ++g)
        out +=
            "<td>" + (g < t.scoreByGame.size() ? std::to_string(t.scoreByGame[g]) : "") + "</td>";
    out += "<td>" + std::to_string(t.score) + "</td></tr>\n";
  }
  out += "</table>\n";

  // The widest row sets the number of range columns. sumResults does not fill pointsByRange when
  // it adds games, so a sum of several has 0 ranges and the table ends after the best reaction.
  std::size_t ranges = 0;
  for (const TeamResult& t : r.standings) ranges = std::max(ranges, t.pointsByRange.size());
  out += "<h2>" + esc(w.teamsTable) + "</h2>\n<table>\n<tr><th class=\"name\">" + esc(w.team) +
         "</th><th>" + esc(w.right) + "</th><th>" + esc(w.wrong) + "</th><th>" +
         esc(w.falseStarts) + "</th><th>" + esc(w.firstPresses) + "</th><th>" + esc(w.median) +
         "</th><th>" + esc(w.best) + "</th>";
  for (std::size_t i = 0; i < ranges; ++i) out += "<th>" + esc(rangeTitle(r, i, w)) + "</th>";
  out += "</tr>\n";
  for (const TeamResult& t : r.standings) {
    out += "<tr><td class=\"name\">" + esc(t.name) + "</td><td>" + std::to_string(t.right) +
           "</td><td>" + std::to_string(t.wrong) + "</td><td>" + std::to_string(t.falseStarts) +
           "</td><td>" + std::to_string(t.firstPresses) + "</td><td>" +
           esc(msOrDash(t.medianReaction(), w)) + "</td><td>" + esc(msOrDash(t.bestReaction(), w)) +
           "</td>";
    for (std::size_t i = 0; i < ranges; ++i)
      out +=
          "<td>" + (i < t.pointsByRange.size() ? std::to_string(t.pointsByRange[i]) : "") + "</td>";
    out += "</tr>\n";
  }
  out += "</table>\n";

  // A question pack's points by round and by theme, a column each.
  const auto byLabel = [&](const char* heading, const std::vector<std::string>& labels,
                           std::vector<std::int32_t> TeamResult::*points) {
    // Without a question pack there are no labels, and the section is left out with its heading.
    if (labels.empty()) return;
    out +=
        "<h2>" + esc(heading) + "</h2>\n<table>\n<tr><th class=\"name\">" + esc(w.team) + "</th>";
    for (const std::string& l : labels) out += "<th>" + esc(l) + "</th>";
    out += "</tr>\n";
    for (const TeamResult& t : r.standings) {
      out += "<tr><td class=\"name\">" + esc(t.name) + "</td>";
      const std::vector<std::int32_t>& p = t.*points;
      for (std::size_t i = 0; i < labels.size(); ++i)
        out += "<td>" + (i < p.size() ? std::to_string(p[i]) : "") + "</td>";
      out += "</tr>\n";
    }
    out += "</table>\n";
  };
  byLabel(w.byRound, r.rounds, &TeamResult::pointsByRound);
  byLabel(w.byTheme, r.themes, &TeamResult::pointsByTheme);

  out += "<h2>" + esc(w.scoreChart) + "</h2>\n";
  // The charts append their SVG straight into the page, which keeps it free of outside files.
  scoreChart(out, r, w);
  out += "<h2>" + esc(w.spreadChart) + "</h2>\n";
  spreadChart(out, r, w);
  out += "</body>\n</html>\n";
  return out;
}

std::string jsonReport(const Results& r) {
  // The object opens with a member that is there in any case, so each later part can begin with a
  // comma.
  std::string out = "{\"range_size\":" + std::to_string(r.rangeSize);
  // A question pack's themes and rounds, which points_by_theme and _by_round follow.
  for (const auto& [key, labels] :
       {std::pair{"themes", &r.themes}, std::pair{"rounds", &r.rounds}}) {
    // The key is left out when there are no labels. The points_by_theme and points_by_round
    // members below test the same vectors, so labels and points appear together or not at all.
    if (labels->empty()) continue;
    out += ",\"" + std::string(key) + "\":[";
    for (std::size_t i = 0; i < labels->size(); ++i) {
      if (i > 0) out += ',';
      FlatJson::appendString(out, (*labels)[i]);
    }
    out += ']';
  }
  out += ",\"games\":[";
  for (std::size_t g = 0; g < r.games.size(); ++g) {
    if (g > 0) out += ',';
    out += "{\"title\":";
    FlatJson::appendString(out, r.games[g].title);
    out += ",\"folder\":";
    FlatJson::appendString(out, r.games[g].folder);
    out += ",\"started\":";
    // An absent start time is written as null, so that a reader need not treat an empty string as
    // a time.
    if (r.games[g].started.empty()) {
      out += "null";
    } else {
      FlatJson::appendString(out, r.games[g].started);
    }
    out += ",\"name\":";
    FlatJson::appendString(out, r.games[g].name);
    out += ",\"format\":";
    FlatJson::appendString(out, r.games[g].format);
    out += ",\"questions\":" + std::to_string(r.games[g].questions) + "}";
  }
  out += "],\n\"standings\":[";
  for (std::size_t i = 0; i < r.standings.size(); ++i) {
    const TeamResult& t = r.standings[i];
    // A line break before each team and each event keeps one per line, which makes the file easy
    // to compare and search; to a JSON parser it is plain white space.
    out += i > 0 ? ",\n" : "\n";
    out += "{\"place\":" + std::to_string(t.place) + ",\"team\":";
    FlatJson::appendString(out, t.name);
    // The money total is given in this report only; the CSV and HTML ones leave it out.
    out += ",\"score\":" + std::to_string(t.score) + ",\"money\":" + std::to_string(t.money) +
           ",\"right\":" + std::to_string(t.right) + ",\"wrong\":" + std::to_string(t.wrong) +
           ",\"false_starts\":" + std::to_string(t.falseStarts) +
           ",\"first_presses\":" + std::to_string(t.firstPresses);
    jsonOptional(out, "median_reaction_ms", t.medianReaction());
    jsonOptional(out, "best_reaction_ms", t.bestReaction());
    out += ",\"reactions_ms\":[";
    for (std::size_t k = 0; k < t.reactions.size(); ++k) {
      if (k > 0) out += ',';
      out += formatMs(t.reactions[k], '.');
    }
    out += ']';
    jsonArray(out, "points_by_range", t.pointsByRange);
    if (!r.themes.empty()) jsonArray(out, "points_by_theme", t.pointsByTheme);
    if (!r.rounds.empty()) jsonArray(out, "points_by_round", t.pointsByRound);
    jsonArray(out, "score_by_game", t.scoreByGame);
    out += ",\"series\":[";
    // Series i belongs to standing i. Should there be fewer series than teams, the team gets an
    // empty array. A point is a pair [question, score].
    if (i < r.series.size())
      for (std::size_t k = 0; k < r.series[i].size(); ++k) {
        if (k > 0) out += ',';
        out += "[" + std::to_string(r.series[i][k].q) + "," + std::to_string(r.series[i][k].score) +
               "]";
      }
    out += "]}";
  }
  out += "],\n\"events\":[";
  for (std::size_t i = 0; i < r.events.size(); ++i) {
    const ResultEvent& e = r.events[i];
    out += i > 0 ? ",\n" : "\n";
    // The game is the index into "games" counted from 0, unlike the numbers on the HTML page,
    // which start at 1.
    out += "{\"game\":" + std::to_string(e.game) + ",\"q\":" + std::to_string(e.q) + ",\"team\":";
    FlatJson::appendString(out, e.team);
    // Both kinds share game, q and team; the members after "kind" differ, so a reader has to look
    // at "kind" first.
    if (e.kind == ResultEvent::Kind::Press) {
      out += ",\"kind\":\"press\",\"source\":";
      FlatJson::appendString(out, e.source);
      out += ",\"t_ms\":" + formatMs(e.t, '.') + ",\"event\":" + std::to_string(e.event) +
             ",\"false_start\":" + (e.falseStart ? "true" : "false");
      jsonOptional(out, "reaction_ms", e.reaction);
    } else {
      out += ",\"kind\":\"verdict\",\"verdict\":\"";
      // As in verdictWord, what is neither yes nor no is a cancel. These words are fixed and do
      // not follow the report language.
      out += e.verdict == Verdict::Yes ? "yes" : e.verdict == Verdict::No ? "no" : "cancel";
      out += "\",\"points\":" + std::to_string(e.points) +
             ",\"undone\":" + (e.undone ? "true" : "false");
    }
    out += '}';
  }
  out += "]}\n";
  return out;
}

}  // namespace buzz
