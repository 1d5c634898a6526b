#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/EngineState.h"
#include "engine/GameDialogs.h"
#include "engine/GameFact.h"
#include "engine/GameType.h"
#include "engine/PressOrder.h"
#include "link/ButtonSource.h"
#include "platform/Rgb.h"

namespace buzz {

struct AppContext;
class Beeper;
class GameDisplay;
class GameFacts;
class GameTexts;
class LinkOps;
class MillisClock;
class PresentationHooks;
class RandomSource;
class SoundPlayer;
class TimerHost;
struct TeamRecord;

// What an engine works with. None is owned; all must outlive the engine.
struct EngineDeps {
  AppContext& ctx;
  GameDisplay& display;  // what the screens show; also read back (digits, stake)
  GameFacts& facts;      // what the hall follows
  MillisClock& clock;
  RandomSource& random;
  SoundPlayer& sounds;
  Beeper& beeper;
  LinkOps& link;  // every button source together
  std::ostream& out;
  const GameTexts* texts = nullptr;  // null: GameTexts::defaults()
};

// Runs one question after another for the context's game format: the timers of
// the game page, the 10 ms poll of the button sources with its per-button
// lock-out, buzz arbitration and answer judging, the game clock and the sound
// cues. This class holds what every format shares; the rules of "Брейнцион",
// of "Брейн-Ринг" and "Мультибрейн", and of "Своя Игра" are subclasses, and
// makeQuestionEngine (EngineFactory.h) picks the one for a format.
//
// The timer host and the dialogs are bound once the page that owns them
// exists (bind), before any command, timer or reset runs. The presentation
// hooks may be null until the registration page exists (a press during a
// presentation then finds no focused row and only beeps).
//
// Everything runs on the one UI thread, and no call waits for a person: a
// press to be judged opens the verdict or false-start box and returns, the
// engine stays in its judging state (presses only join the press order, the
// timers keep running) until the console hands it the answer (giveVerdict,
// dismissFalseStart, each naming the box it answers), from the page's box or
// any other screen.
//
// Score-log failures: a ScoreLogError thrown by the team table while a verdict
// or a presentation step is applied ends the question (OnReset), clears the
// labels, refreshes the views, and is shown with
// dialogs.showError(<file and cause>, "Error"). The poll and the verdict let
// none out; the commands (OnStart, OnReset, ...) may, and the page shows them.
class QuestionEngine {
 public:
  // Timer ids on the game page.
  static constexpr int kRefreshTimer = 0;  // 10 ms: clockTick, enableTeamRows
  static constexpr int kPollTimer = 1;     // 10 ms: pollButtons
  static constexpr int kPauseTimer = 2;    // one-shot 3000 ms after a "Своя Игра" time-out
  static constexpr int kDelayTimer = 3;    // one-shot 200..699 ms before the Brain-Ring signal
  static constexpr int kPeriodMs = 10;
  // A button counts at most once per this many event ticks (0.1 ms): 400 ms.
  static constexpr std::uint32_t kLockoutTicks = 4000;

  virtual ~QuestionEngine();
  QuestionEngine(const QuestionEngine&) = delete;
  QuestionEngine& operator=(const QuestionEngine&) = delete;

  void bind(TimerHost& timers, GameDialogs& dialogs);
  void setPresentationHooks(PresentationHooks* hooks) { presentation_ = hooks; }

  // Status and answering-team labels and the blank clock as a fresh page shows
  // them (character heights, red, empty).
  void prepareDisplays();

  // --- Commands of the quiz master and timer events ---
  // While a verdict or false-start box waits for its answer, OnStart,
  // OnRestart and OnReset do nothing: the box owns the question, as it did
  // when it was modal to the whole console.
  void OnStart();
  void OnRestart();
  // Ends the question, resets the engine and restarts the box. Prints
  // "Start fail mask = 0x%x\n" on success; on a time-out shows the "Error" box
  // and prints the error line. Takes up to both link time-outs with a box.
  void OnReset();
  // 0 refresh, 1 poll, 2 pause end, 3 delay end; other ids are ignored.
  void OnTimer(int id);
  // The quiz master chose another item of the question-value box (the page
  // has already stored the choice in the display).
  void OnValueChange();
  // The quiz master clicked the x2 / "блиц" checkbox (its new state is in the display).
  void OnDoubleToggle();

  // --- Question engine ---
  // Drains the sources, applies the lock-out and judges at most one press.
  // Events the console cannot order (equal stamps of one source, or equal
  // console ticks of two sources) are one event: a tie, drawn by pickWinner.
  void pollButtons();
  // Clears the bits of buttons pressed within kLockoutTicks of their last
  // accepted press (wrap-safe) and records the accepted ones. time: event ticks.
  std::uint16_t applyLockout(std::uint16_t mask, std::uint32_t time);
  // b: bit index 0..11 of the pressed button (button b + 1).
  void presentPressedButton(int b);
  // The box that waits for its answer, as plain data: the request it answers
  // is named by the number of the fact that opened it (its id).
  struct PendingBox {
    std::uint64_t id = 0;
    int row = -1;
    bool falseStart = false;  // the false-start box; else the verdict box
  };
  // None while no box waits.
  const std::optional<PendingBox>& pendingBox() const { return pending_; }
  // The id of the last box opened in this game, answered or not; 0: none yet.
  std::uint64_t lastRequest() const { return lastRequest_; }
  // The quiz master's answer to verdict request id: finishes the question's
  // judging as the box's button would. False, and nothing changes, unless
  // that verdict is the one pending. Never throws (score-log failures are shown).
  bool giveVerdict(std::uint64_t id, Verdict verdict);
  // The OK of false-start box id. False, and nothing changes, unless it is open.
  bool dismissFalseStart(std::uint64_t id);
  // The price a question pack gives the next question ("Своя Игра"): the
  // value box's items become the theme's prices (doubled while the checkbox
  // is ticked) with `position` selected, and a correct or wrong answer wins
  // or loses that many points; noRisk: a wrong answer costs nothing. The
  // value box no longer moves on by itself after a question: the pack's next
  // cell says the price. False, and nothing changes, for a format whose
  // questions have no price; prices empty or position outside them: false.
  struct PackCost {
    std::vector<std::int32_t> prices;
    int position = 0;
    bool noRisk = false;
  };
  bool takePackCost(const PackCost& cost);

  // The question has ended (a reset, a correct answer, a time-out): the next
  // press or start begins another one.
  bool questionOver() const { return pressesClosed_; }
  // A verdict or false-start box waits for its answer.
  bool boxWaits() const { return pending_.has_value(); }
  // The question ends without a correct answer (never in "Брейнцион").
  void endUnanswered();

  // --- Arbitration and judging ---
  // Row i (0..7) answered wrongly or started falsely: it may not answer again
  // until the question ends (OnReset). Rows outside 0..7 are ignored.
  void barFromQuestion(int i);
  // May row i (0..7) press now? No side effects.
  bool mayAnswer(int i) const { return i >= 0 && i < 8 && ((mayAnswerRows() >> i) & 1u) != 0; }
  // One eligible row among those whose button is in mask, each of the n
  // eligible rows with probability 1/n from a single draw; -1 when none.
  int pickWinner(std::uint16_t mask);
  // Handles the winning press of row i; price is the clock value when the poll found
  // the press. Returns once the box is open (or the press is turned away); the
  // verdict's consequences follow in giveVerdict. May throw ScoreLogError
  // after cleaning up (pollButtons catches and shows it).
  void judgePress(int i, std::int32_t price);

  // --- Game clock, display and sounds ---
  void clockTick();
  // value -1 blanks the clock; records value in the state's clockValue.
  void showClock(std::int32_t value, Rgb colour);
  void repaintClock();
  void playTeamSound(int i);
  // Enables or greys each active row by mayAnswer.
  void enableTeamRows();

  const EngineState& state() const { return st_; }
  // The presses of the current question that passed the lock-out.
  const PressOrder& presses() const { return presses_; }

 protected:
  explicit QuestionEngine(const EngineDeps& deps);

  // --- The rules of a format ---
  // OnStart and OnRestart.
  virtual void startQuestion() = 0;
  virtual void callTime() = 0;
  // OnReset's first step: labels, clock and state of the format.
  virtual void resetQuestion() = 0;
  // The quiz master's button in a drained event.
  virtual void quizMasterButton() = 0;
  // Bit i set: active row i may press now (it has a name, a button, and the
  // format lets it). One call for all rows: the refresh asks every 10 ms.
  virtual std::uint8_t mayAnswerRows() const = 0;
  // judgePress after the shared start: d teams may answer, e is the clock's elapsed ms.
  virtual void judge(int i, std::int32_t price, int d, std::uint32_t e,
                     const std::string& reaction) = 0;
  // The reaction time the verdict box shows for e, or -1 for none.
  virtual std::int64_t reactionShown(std::uint32_t e) const = 0;
  // The clock step: t ms since the clock started, s whole clock seconds.
  virtual void clockStep(std::uint32_t t, std::uint32_t s) = 0;
  // endUnanswered of the format.
  virtual void unanswered() = 0;
  // The verdict pending was given: the format carries out what it means, from
  // the judgement it kept as data when it asked (awaitVerdict).
  virtual void verdictGiven(Verdict /*verdict*/) {}
  // The false-start box was closed: the question goes on as the format says.
  virtual void falseStartClosed() {}
  virtual void timerFired(int /*id*/) {}
  virtual void valueChanged() {}
  virtual void doubleToggled() {}
  // takePackCost of the format; the cost is already checked.
  virtual bool packCostTaken(const PackCost& /*cost*/) { return false; }
  // A press now belongs to a question (the press order records it).
  virtual bool questionOpen() const = 0;
  // Where the question stands for the hall (row: the team in the box).
  virtual Phase phase() const = 0;
  virtual int statusHeight() const { return 72; }
  // The blitz question the hall is told of (1..3), or 0.
  virtual int blitzQuestion() const { return 0; }

  // --- Shared by the formats ---
  // Tells the hall where the question stands now, if that changed.
  void publishPhase();
  // The press of row i is about to be judged as kind: the hall sees it first.
  void announcePress(int i, PressKind kind);
  // Opens the verdict box for the row announced: verdictGiven runs with the
  // verdict once it is given, after the box has closed and the hall was told.
  void awaitVerdict(const std::string& text, const std::string& caption);
  // Opens the false-start box for the row announced: falseStartClosed runs
  // once it is closed.
  void awaitFalseStart(const std::string& text, const std::string& caption);
  std::string reactionText(std::uint32_t e) const;
  // Answering-team and status labels emptied, the clock repainted.
  void clearAnswerDisplay();
  void recoverFromLogError();
  void play(const char* file);
  std::string nameOf(int i) const;
  int countMayAnswer() const;
  // mayAnswerRows for the formats in which every named row with a button may
  // answer until barred from the question.
  std::uint8_t canAnswerRows() const;
  TimerHost& timers() { return *timers_; }
  GameDialogs& dialogs() { return *dialogs_; }
  // The team whose box is open, for phase(); -1 when none.
  int boxRow() const { return boxRow_; }
  bool boxIsFalseStart() const { return boxFalseStart_; }

  AppContext& ctx_;
  EngineState& st_;
  GameDisplay& display_;
  GameFacts& facts_;
  MillisClock& clock_;
  RandomSource& random_;
  SoundPlayer& sounds_;
  Beeper& beeper_;
  LinkOps& link_;
  PresentationHooks* presentation_ = nullptr;
  std::ostream& out_;
  const GameTexts& texts_;

 private:
  void reportLogError(const std::string& path, const std::string& cause);
  // Runs what follows a box; a score-log failure ends the question and is shown.
  void afterBox(const std::function<void()>& rest);
  // Publishes the press order when it holds presses no fact carried yet (a
  // press no judgement followed): every press reaches the hall and the record.
  void publishUnseenPresses();
  // Records the presses of the batch that belong to a question, one event
  // number per group of simultaneous events (starts: where each group begins
  // in batch); the number each event got (0: none recorded).
  std::vector<std::uint32_t> recordPresses(const std::vector<SourcedEvent>& batch,
                                           const std::vector<std::size_t>& starts);

  TimerHost* timers_ = nullptr;
  GameDialogs* dialogs_ = nullptr;
  PressOrder presses_;
  bool pressesClosed_ = true;  // the question is over; the next press starts a new one
  int boxRow_ = -1;
  std::optional<std::uint32_t> reactionMs_;  // of the press being judged
  bool boxFalseStart_ = false;
  std::optional<PendingBox> pending_;
  std::uint64_t lastRequest_ = 0;
  fact::PhaseChanged lastPhase_{};
  std::uint8_t barredRows_ = 0;  // bit i: row i is barred from this question
  std::uint8_t lastMayAnswer_ = 0;
  bool mayAnswerSent_ = false;
  std::int32_t lastClockValue_ = -2;
  Rgb lastClockColour_{};
};

}  // namespace buzz
