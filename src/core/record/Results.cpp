/*
 * Replays a game record into Results and adds up the Results of several games. computeResults
 * feeds the lines in order to a GameTally, whose on overloads update the rows of eight teams, the
 * current question and the history of score steps; finish then closes the last question and moves
 * it all out. Order matters throughout, since a score line is read against the score before it and
 * an undo against the steps done so far. sumResults merges finished games by team name, putting
 * their questions one after another. Both paths end in placeTeams, which keeps standings and
 * series in one order.
 */
#include "record/Results.h"

#include <algorithm>
#include <array>
#include <map>
#include <string_view>
#include <type_traits>

namespace buzz {

// Needs the reactions sorted ascending, which finish and sumResults do before they hand out a
// team. Without a reaction there is no value, which the reports show as a dash, an empty cell or
// null.
std::optional<std::int64_t> TeamResult::medianReaction() const {
  if (reactions.empty()) return std::nullopt;
  const std::size_t mid = reactions.size() / 2;
  if (reactions.size() % 2 == 1) return reactions[mid];
  // The mean of the two middle values, to the nearest tick (a half up): the
  // reports show no finer than a tick.
  const std::int64_t sum = reactions[mid - 1] + reactions[mid];
  // For 310 and 316 the sum 626 gives 313, and for 310 and 315 the sum 625 gives 626 / 2 = 313.
  // Integer division drops towards zero, so a negative sum needs no +1: -3 gives -(3 / 2) = -1,
  // which is -1.5 rounded up.
  return sum >= 0 ? (sum + 1) / 2 : -((-sum) / 2);
}

std::optional<std::int64_t> TeamResult::bestReaction() const {
  if (reactions.empty()) return std::nullopt;
  return reactions.front();
}

namespace {

// Sorts indexes rather than the teams, so that the same order can be applied to the series. A
// series vector that is passed needs an entry for each team.
void placeTeams(std::vector<TeamResult>& teams, std::vector<std::vector<ScorePoint>>* series) {
  std::vector<std::size_t> order(teams.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (teams[a].score != teams[b].score) return teams[a].score > teams[b].score;
    // Teams level on score are listed by name, which makes the order independent of their rows in
    // the record.
    return teams[a].name < teams[b].name;
  });
  std::vector<TeamResult> sorted;
  std::vector<std::vector<ScorePoint>> sortedSeries;
  for (const std::size_t i : order) {
    sorted.push_back(std::move(teams[i]));
    if (series != nullptr) sortedSeries.push_back(std::move((*series)[i]));
  }
  // Equal scores share a place and the next team's place counts them all: 300, 300, 100 give
  // places 1, 1, 3.
  for (std::size_t i = 0; i < sorted.size(); ++i)
    sorted[i].place = i > 0 && sorted[i].score == sorted[i - 1].score ? sorted[i - 1].place
                                                                      : static_cast<int>(i) + 1;
  teams = std::move(sorted);
  if (series != nullptr) *series = std::move(sortedSeries);
}

// Adds up one game's record line by line.
class GameTally {
 public:
  // A size below 1 becomes 1, as range() and finish divide by it.
  explicit GameTally(int rangeSize) : rangeSize_(rangeSize < 1 ? 1 : rangeSize) {}

  void take(const RecordLine& line) {
    // Picks the on overload for the type of the line. A new kind of RecordLine does not compile
    // until it has an overload, even an empty one.
    std::visit([this](const auto& l) { on(l); }, line);
    // Only score lines directly after a verdict can belong to it. Another line in between closes
    // the verdict, so that a later change of score is not credited to it.
    if (!std::holds_alternative<rec::Score>(line) &&
        !std::holds_alternative<rec::VerdictLine>(line))
      openVerdict_.reset();
  }

  // Call it once, after the last line: it moves the teams, the series and the events out of the
  // tally.
  Results finish(std::string title, std::string folder) {
    // No further question line comes to close the last question, so its first press and its point
    // in the series are counted here.
    endQuestion();
    Results r;
    Results::Game game;
    // A start time that does not have the expected shape is dropped: started stays empty and the
    // title takes the place of the minute in the name, as in "folder/title".
    const std::string minute = startedMinute(started_.value_or(""));
    if (!minute.empty()) game.started = *started_;
    game.name = folder.empty() ? "" : folder + "/";
    game.name += minute.empty() ? title : minute;
    game.title = std::move(title);
    game.folder = std::move(folder);
    game.format = format_;
    game.questions = question_;
    r.games.push_back(std::move(game));
    r.rangeSize = rangeSize_;
    // Rounds up: 7 questions in ranges of 3 give (7 + 3 - 1) / 3 = 3. A record without questions
    // still has one range.
    const std::size_t ranges = std::max<std::size_t>(1, (question_ + rangeSize_ - 1) / rangeSize_);
    // Has to run while the events are still in events_, because stepPoints finds the verdict by
    // the address of its event.
    for (auto& e : events_)
      if (e.kind == ResultEvent::Kind::Verdict) e.points = stepPoints(e);
    std::vector<std::vector<ScorePoint>> series;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      Row& row = rows_[i];
      // A row that never got a name had no team. Its series is skipped with it, so the two vectors
      // stay parallel.
      if (row.team.name.empty()) continue;
      // The vectors grew only as far as points were scored, so they are filled up with zeros to a
      // common length. The max keeps a longer one from being cut.
      row.team.pointsByRange.resize(std::max(ranges, row.team.pointsByRange.size()), 0);
      row.team.pointsByTheme.resize(themes_.size(), 0);
      row.team.pointsByRound.resize(rounds_.size(), 0);
      std::sort(row.team.reactions.begin(), row.team.reactions.end());
      row.team.scoreByGame = {row.team.score};
      r.standings.push_back(std::move(row.team));
      series.push_back(std::move(row.series));
    }
    // Right and wrong are counted only now, as an undo or redo can change a verdict until the last
    // line. The team is found by finalName, since the row's own name was moved out above.
    for (std::size_t v = 0; v < verdicts_.size(); ++v) {
      const Verdict& verdict = verdicts_[v];
      events_[verdict.event].undone = verdict.undone;
      if (verdict.undone || verdict.row < 0) continue;
      for (TeamResult& t : r.standings) {
        if (t.name != rows_[static_cast<std::size_t>(verdict.row)].finalName) continue;
        if (verdict.verdict == buzz::Verdict::Yes) ++t.right;
        if (verdict.verdict == buzz::Verdict::No) ++t.wrong;
      }
    }
    placeTeams(r.standings, &series);
    r.series = std::move(series);
    r.events = std::move(events_);
    r.themes = themes_;
    r.rounds = rounds_;
    return r;
  }

 private:
  // finalName is a second copy of the team's name that stays behind when finish moves team into
  // the standings.
  struct Row {
    TeamResult team;
    std::string finalName;
    std::vector<ScorePoint> series;
    bool reacted = false;  // this question's first reaction is counted
  };
  // Hides the enum of the same name inside the class, hence buzz::Verdict where the enum is meant.
  // step stays empty until a score change claims the verdict.
  struct Verdict {
    int row = -1;
    buzz::Verdict verdict = buzz::Verdict::Cancel;
    std::size_t event = 0;  // index into events_
    std::optional<std::pair<int, std::uint64_t>> step;
    bool undone = false;
  };
  // Where a question's points go: its range, and its theme and round of
  // the pack (-1: none).
  struct Place {
    std::size_t range = 0;
    int theme = -1;
    int round = -1;
  };
  // The place is fixed when the step is first seen, and points adds up all the score changes
  // logged under it, which may be of several teams.
  struct Step {
    Place place;
    std::optional<std::size_t> verdict;  // index into verdicts_
    std::int32_t points = 0;
  };
  using StepKey = std::pair<int, std::uint64_t>;  // session, step

  // A row number outside 0 to 7 falls back to row 0, so indexing stays within the array.
  Row& row(int i) { return rows_[static_cast<std::size_t>(i < 0 || i > 7 ? 0 : i)]; }
  std::size_t range() const {
    // Questions count from 1: with a size of 3, questions 1 to 3 are range 0 and question 4 is
    // range 1. Before the first question the unsigned subtraction would wrap, so 0 is returned.
    return question_ == 0 ? 0 : static_cast<std::size_t>((question_ - 1) / rangeSize_);
  }

  Place place() const { return {range(), theme_, round_}; }

  static void add(std::vector<std::int32_t>& v, std::size_t at, std::int32_t delta) {
    // Grows the vector on demand, because the number of ranges, themes and rounds is not known
    // until the record ends.
    if (v.size() <= at) v.resize(at + 1, 0);
    v[at] += delta;
  }
  void addPoints(Row& r, const Place& at, std::int32_t delta) {
    add(r.team.pointsByRange, at.range, delta);
    if (at.theme >= 0) add(r.team.pointsByTheme, static_cast<std::size_t>(at.theme), delta);
    if (at.round >= 0) add(r.team.pointsByRound, static_cast<std::size_t>(at.round), delta);
  }
  // The index of label in labels, added when new.
  static int labelIndex(std::vector<std::string>& labels, const std::string& label) {
    const auto it = std::find(labels.begin(), labels.end(), label);
    if (it != labels.end()) return static_cast<int>(it - labels.begin());
    labels.push_back(label);
    return static_cast<int>(labels.size()) - 1;
  }

  // Runs at each question line and once more from finish. It settles the question that is ending,
  // so it must come before question_ moves on.
  void endQuestion() {
    if (question_ > 0) {
      // The first press of the question: alone in its event, or the draw's winner.
      if (firstRows_.size() == 1)
        ++row(firstRows_.front()).team.firstPresses;
      else if (firstRows_.size() > 1 && firstWinner_ >= 0)
        ++row(firstWinner_).team.firstPresses;
    }
    for (Row& r : rows_) {
      // Called before the first question as well, with question_ still 0, which gives a team
      // already named then its starting point in the series.
      if (!r.team.name.empty()) r.series.push_back({question_, r.team.score});
      r.reacted = false;
    }
    firstEvent_.reset();
    firstRows_.clear();
    firstWinner_ = -1;
  }

  void on(const rec::Session& l) {
    // The number is part of the step key, so step numbers may start over in a new session without
    // running into old ones.
    ++session_;
    format_ = l.format;
    if (!started_) started_ = l.started;
  }
  void on(const rec::Team& l) {
    Row& r = row(l.row);
    // Sets the score outright. Such a change counts as points of no range, theme or round; it only
    // becomes the base for the next difference.
    r.team.name = l.name;
    r.finalName = l.name;
    r.team.score = l.score;
    r.team.money = l.money;
  }
  void on(const rec::Question& l) {
    endQuestion();
    ++question_;
    // Reset before the early return, so that a question without a pack does not inherit the theme
    // and round of the one before.
    theme_ = round_ = -1;
    if (l.pack.empty() || l.roundNo <= 0) return;
    // A round without a name goes by its number.
    const std::string round = l.round.empty() ? std::to_string(l.roundNo) : l.round;
    round_ = labelIndex(rounds_, round);
    // The round is part of the label, so themes of the same name in two rounds get separate
    // columns.
    if (!l.theme.empty()) theme_ = labelIndex(themes_, round + ": " + l.theme);
  }
  void on(const rec::TimeCalled&) {}
  void on(const rec::Signal&) {}
  void on(const rec::Press& l) {
    ResultEvent e;
    e.q = question_;
    e.kind = ResultEvent::Kind::Press;
    e.team = l.team;
    e.source = l.source;
    e.t = l.t;
    e.event = l.event;
    e.falseStart = l.falseStart;
    e.reaction = l.reaction;
    events_.push_back(std::move(e));
    // The press is already listed as an event. A false start or a press that was not eligible goes
    // no further, and so counts neither as a reaction nor as a first press.
    if (!l.eligible || l.falseStart) return;
    Row& r = row(l.row);
    // One reaction per team and question: later presses in the same question are skipped until
    // endQuestion clears the flag.
    if (l.reaction && !r.reacted) {
      r.team.reactions.push_back(*l.reaction);
      r.reacted = true;
    }
    // The first press that counts fixes the event, and others join the draw only if they carry the
    // same event number.
    if (!firstEvent_) firstEvent_ = l.event;
    if (*firstEvent_ == l.event) firstRows_.push_back(l.row);
  }
  void on(const rec::Judged& l) {
    if (l.kind == PressKind::FalseStart) ++row(l.row).team.falseStarts;
    // Only the first judged line of that event sets the winner; later ones for the same event
    // leave it alone.
    if (firstEvent_ && l.event == *firstEvent_ && firstWinner_ < 0) firstWinner_ = l.row;
  }
  void on(const rec::VerdictLine& l) {
    ResultEvent e;
    e.q = question_;
    e.kind = ResultEvent::Kind::Verdict;
    e.team = l.team;
    e.verdict = l.verdict;
    events_.push_back(std::move(e));
    // The verdict keeps the index of its event, not a pointer, as events_ may reallocate while it
    // grows.
    verdicts_.push_back({l.row, l.verdict, events_.size() - 1, std::nullopt, false});
    openVerdict_ = verdicts_.size() - 1;
  }
  void on(const rec::Score& l) {
    Row& r = row(l.row);
    // The line holds the new total, so the points are the difference: 300 after 200 is +100, and
    // an undo back to 200 is -100. Hence the score has to be read before it is overwritten below.
    const std::int32_t delta = l.score - r.team.score;
    r.team.score = l.score;
    r.team.money = l.money;
    if (r.team.name.empty()) r.team.name = r.finalName = l.team;
    if (l.cause != rec::Cause::Change) {
      // Undo and redo move points of the step they take back or bring back.
      addPoints(r, historyPlace_.value_or(place()), delta);
      return;
    }
    // One step can log several score lines. Only the first creates the entry; the others add to it
    // and keep its place.
    const StepKey key{session_, l.step};
    auto [it, fresh] = steps_.try_emplace(key);
    if (fresh) {
      it->second.place = place();
      // The verdict's step is the first after it; a change that follows at
      // once (a name, a button) is a step of its own.
      if (openVerdict_ && !verdicts_[*openVerdict_].step) {
        it->second.verdict = openVerdict_;
        verdicts_[*openVerdict_].step = key;
      }
      done_.push_back(key);
      // A new change after an undo ends the chance to redo, so the undone steps are forgotten as
      // targets.
      redo_.clear();
    }
    it->second.points += delta;
    addPoints(r, it->second.place, delta);
  }
  void on(const rec::Undo&) { moveStep(done_, redo_, true); }
  void on(const rec::Redo&) { moveStep(redo_, done_, false); }

  // Undo and redo are the same move between two stacks. It comes before the score lines it causes
  // and leaves the step's place for them in historyPlace_; with nothing to move that stays empty
  // and the current question is used.
  void moveStep(std::vector<StepKey>& from, std::vector<StepKey>& to, bool undone) {
    historyPlace_.reset();
    if (from.empty()) return;
    const StepKey key = from.back();
    from.pop_back();
    to.push_back(key);
    const Step& s = steps_[key];
    historyPlace_ = s.place;
    if (s.verdict) verdicts_[*s.verdict].undone = undone;
  }

  // Compares addresses, so e must be an element of events_ itself and not a copy. A verdict that
  // no score change followed is worth 0.
  std::int32_t stepPoints(const ResultEvent& e) const {
    for (const Verdict& v : verdicts_) {
      if (&events_[v.event] != &e) continue;
      if (!v.step) return 0;
      const auto it = steps_.find(*v.step);
      return it == steps_.end() ? 0 : it->second.points;
    }
    return 0;
  }

  int rangeSize_;
  std::string format_ = "brainzion";
  std::optional<std::string> started_;  // of the first session line
  std::array<Row, 8> rows_;
  std::uint64_t question_ = 0;
  int session_ = 0;
  std::optional<std::uint32_t> firstEvent_;
  std::vector<int> firstRows_;
  int firstWinner_ = -1;
  std::vector<ResultEvent> events_;
  std::vector<Verdict> verdicts_;
  std::optional<std::size_t> openVerdict_;
  std::map<StepKey, Step> steps_;
  std::vector<StepKey> done_;
  std::vector<StepKey> redo_;
  std::optional<Place> historyPlace_;
  std::vector<std::string> themes_;
  std::vector<std::string> rounds_;
  int theme_ = -1;  // of the question on play
  int round_ = -1;
};

}  // namespace

// The lines must be in the order they were recorded.
Results computeResults(const std::vector<RecordLine>& lines, std::string title, int rangeSize,
                       std::string folder) {
  GameTally tally(rangeSize);
  for (const RecordLine& line : lines) tally.take(line);
  return tally.finish(std::move(title), std::move(folder));
}

QuestionRange questionRange(const Results& results, std::size_t i) {
  std::uint64_t questions = 0;
  for (const Results::Game& g : results.games) questions += g.questions;
  // A size below 1 counts as 1. With 7 questions and a size of 3, index 0 is 1 to 3 and index 2
  // starts at 7, where min(7, 9) ends it at 7. The outer max keeps last from falling below first
  // when there are fewer questions.
  const auto size = static_cast<std::uint64_t>(std::max(results.rangeSize, 1));
  QuestionRange r;
  r.first = static_cast<std::uint64_t>(i) * size + 1;
  r.last = std::max(r.first, std::min(questions, r.first + size - 1));
  return r;
}

std::string startedMinute(const std::string& started) {
  // YYYY-MM-DDTHH:MM, the rest (seconds, offset) left to programs.
  static constexpr std::string_view kShape = "dddd-dd-ddTdd:dd";
  // Checked first, so that the loop cannot read past the end. A longer text is fine; only its
  // first 16 characters have to match.
  if (started.size() < kShape.size()) return {};
  for (std::size_t i = 0; i < kShape.size(); ++i) {
    const char c = started[i];
    if (kShape[i] == 'd' ? (c < '0' || c > '9') : c != kShape[i]) return {};
  }
  // Joins the date and the hour with minutes by a space in place of the 'T'.
  return started.substr(0, 10) + " " + started.substr(11, 5);
}

Results sumResults(const std::vector<Results>& games) {
  // A single game comes back unchanged, with its points by range, which the sum below does not
  // build.
  if (games.size() == 1) return games.front();
  Results out;
  if (games.empty()) return out;
  out.rangeSize = games.front().rangeSize;
  std::map<std::string, std::size_t> byName;
  std::vector<TeamResult> teams;
  std::vector<std::vector<ScorePoint>> series;
  std::vector<std::int32_t> base;  // each team's total before the game being added
  std::uint64_t offset = 0;
  for (std::size_t g = 0; g < games.size(); ++g) {
    const Results& game = games[g];
    for (Results::Game info : game.games) {
      // Two games of one folder and minute (or one record given twice) stay apart.
      const std::string base = info.name;
      // The number goes up until the name is free: three games called "a" become "a", "a (2)" and
      // "a (3)".
      for (int n = 2; std::any_of(out.games.begin(), out.games.end(),
                                  [&info](const Results::Game& g) { return g.name == info.name; });
           ++n)
        info.name = base + " (" + std::to_string(n) + ")";
      out.games.push_back(std::move(info));
    }
    for (ResultEvent e : game.events) {
      // The game's own entries are already at the end of out.games, so its first index is the size
      // minus their number: with 2 games listed and 1 just added, 0 becomes 1. The question number
      // is left as it was within its game.
      e.game = static_cast<int>(out.games.size() - game.games.size()) + e.game;
      out.events.push_back(std::move(e));
    }
    std::uint64_t questions = 0;
    for (const Results::Game& info : game.games) questions += info.questions;
    // The game's themes and rounds where the sum has them (by name).
    const auto mapLabels = [](std::vector<std::string>& into,
                              const std::vector<std::string>& labels) {
      std::vector<std::size_t> at;
      for (const std::string& l : labels) {
        auto it = std::find(into.begin(), into.end(), l);
        if (it == into.end()) it = into.insert(into.end(), l);
        at.push_back(static_cast<std::size_t>(it - into.begin()));
      }
      return at;
    };
    const std::vector<std::size_t> themeAt = mapLabels(out.themes, game.themes);
    const std::vector<std::size_t> roundAt = mapLabels(out.rounds, game.rounds);
    const auto addAt = [](std::vector<std::int32_t>& into, const std::vector<std::int32_t>& from,
                          const std::vector<std::size_t>& at) {
      for (std::size_t k = 0; k < from.size() && k < at.size(); ++k) {
        if (into.size() <= at[k]) into.resize(at[k] + 1, 0);
        into[at[k]] += from[k];
      }
    };
    std::vector<bool> seen(teams.size(), false);
    for (std::size_t i = 0; i < game.standings.size(); ++i) {
      const TeamResult& t = game.standings[i];
      // Teams are matched by exact name. A new one gets the next free index, and teams, series,
      // base and seen all grow together to keep that index valid.
      auto [it, fresh] = byName.try_emplace(t.name, teams.size());
      if (fresh) {
        TeamResult blank;
        blank.name = t.name;
        // Zeros for the games before this one, so that the scores of this game land in the right
        // columns.
        blank.scoreByGame.assign(out.games.size() - game.games.size(), 0);
        teams.push_back(std::move(blank));
        // A team that joins later starts its line at 0 where this game begins.
        series.push_back({{offset, 0}});
        base.push_back(0);
        seen.push_back(false);
      }
      TeamResult& sum = teams[it->second];
      seen[it->second] = true;
      sum.score += t.score;
      sum.money += t.money;
      sum.right += t.right;
      sum.wrong += t.wrong;
      sum.falseStarts += t.falseStarts;
      sum.firstPresses += t.firstPresses;
      sum.reactions.insert(sum.reactions.end(), t.reactions.begin(), t.reactions.end());
      sum.scoreByGame.insert(sum.scoreByGame.end(), t.scoreByGame.begin(), t.scoreByGame.end());
      addAt(sum.pointsByTheme, t.pointsByTheme, themeAt);
      addAt(sum.pointsByRound, t.pointsByRound, roundAt);
      if (i < game.series.size())
        for (const ScorePoint& p : game.series[i])
          series[it->second].push_back({offset + p.q, base[it->second] + p.score});
    }
    // Moved only after the game's points are placed, as they need the offset of its start.
    offset += questions;
    // A team that sat this game out gets 0 in its column, and its line runs level to the end of
    // the game, so that the lines all span the same questions.
    for (std::size_t k = 0; k < teams.size(); ++k) {
      if (!seen[k]) {
        teams[k].scoreByGame.resize(out.games.size(), 0);
      }
      base[k] = teams[k].score;
      series[k].push_back({offset, base[k]});
    }
  }
  for (TeamResult& t : teams) {
    // The games were appended one after another, so the joined reactions are out of order, and the
    // median and best need them sorted.
    std::sort(t.reactions.begin(), t.reactions.end());
    t.pointsByTheme.resize(out.themes.size(), 0);
    t.pointsByRound.resize(out.rounds.size(), 0);
  }
  // The places of the single games do not carry over; they are worked out afresh from the summed
  // scores.
  placeTeams(teams, &series);
  out.standings = std::move(teams);
  out.series = std::move(series);
  return out;
}

}  // namespace buzz
