#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "engine/EngineState.h"
#include "engine/GamePage.h"
#include "engine/GameType.h"
#include "platform/Rgb.h"

namespace buzz {

struct AppContext;
class Beeper;
class GamePage;
class LinkOps;
class MillisClock;
class PresentationHooks;
class RandomSource;
class SoundPlayer;
class TimerHost;

// Runs one question after another for the context's game format: the timers of
// the game page, the 10 ms poll of the button box with its per-button lock-out,
// buzz arbitration and answer judging, the game clock and the sound cues.
//
// Collaborators are not owned and must outlive the engine; the presentation
// hooks may be null until the registration page exists (a press during a
// presentation then finds no focused row and only beeps).
//
// Everything runs on the one UI thread, but the page's modal boxes run nested
// event loops in which the 10 ms timers keep firing, so any of these functions
// can be entered again while a box opened by judgePress or OnReset is open.
// The engine's own guards (JudgingActive, the Judging states, the stopped
// auction clock) keep such a nested call from judging a second press.
//
// The page's selectValue and setDoubleChecked are programmatic: they must not
// call back into OnValueChange or OnDoubleToggle.
//
// Score-log failures: a ScoreLogError thrown by the team table while a verdict
// or a presentation step is applied ends the question (OnReset), clears the
// labels and JudgingActive, refreshes the views, and is shown once with
// page.showError(<file and cause>, "Error"). No engine entry point lets it out.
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

  QuestionEngine(AppContext& ctx, GamePage& page, TimerHost& timers, MillisClock& clock,
                 RandomSource& random, SoundPlayer& sounds, Beeper& beeper, LinkOps& link,
                 PresentationHooks* presentation, std::ostream& out);

  void setPresentationHooks(PresentationHooks* hooks) { presentation_ = hooks; }

  // Items of the question-value box for a format, in order: speeds, stakes or costs.
  static std::vector<std::string> valueBoxItems(GameType type);
  // Status and answering-team labels and the blank clock as a fresh page shows
  // them (character heights, red, empty); the page calls it once while it sets up.
  void prepareDisplays();

  // --- Commands of the quiz master and timer events ---
  void OnStart();
  void OnRestart();
  // Ends the question, resets the engine and restarts the box. Prints
  // "Start fail mask = 0x%x\n" on success; on a time-out shows the "Error" box
  // and prints the error line. Takes up to both link time-outs.
  void OnReset();
  // 0 refresh, 1 poll, 2 pause end, 3 delay end; other ids are ignored.
  void OnTimer(int id);
  void OnValueChange();
  void OnDoubleToggle();

  // --- Question engine ---
  // Drains the link, applies the lock-out and judges at most one press.
  void pollButtons();
  // Clears the bits of buttons pressed within kLockoutTicks of their last
  // accepted press (wrap-safe) and records the accepted ones. time: event ticks.
  std::uint16_t applyLockout(std::uint16_t mask, std::uint32_t time);
  // b: bit index 0..11 of the pressed button (button b + 1).
  void presentPressedButton(int b);
  void enterBrainRingPhase(BrainRingState state);
  // state: Signal60 or Signal20.
  void enterMultiBrainPhase(MultiBrainState state);
  // The question ends without a correct answer (never in "Брейнцион").
  void endUnanswered();

  // --- Arbitration and judging ---
  // May row i (0..7) press now? No side effects.
  bool mayAnswer(int i) const;
  // One eligible row among those whose button is in mask, each of the n
  // eligible rows with probability 1/n from a single draw; -1 when none.
  int pickWinner(std::uint16_t mask);
  // Handles the winning press of row i; price is ClockValue when the poll found
  // the press. Returns once the box is closed and every consequence applied.
  // May throw ScoreLogError after cleaning up (pollButtons catches and shows it).
  void judgePress(int i, std::int32_t price);

  // --- Game clock, display and sounds ---
  void clockTick();
  // value -1 blanks the clock; records value in ClockValue.
  void showClock(std::int32_t value, Rgb colour);
  void repaintClock();
  void playTeamSound(int i);
  // Enables or greys each active row by mayAnswer.
  void enableTeamRows();

  const EngineState& state() const { return st_; }

 private:
  void judgeBrainzion(int i, std::int32_t price, std::uint32_t e, const std::string& reaction);
  void judgeBrainRing(int i, int d, std::uint32_t e, const std::string& reaction);
  void judgeMultiBrain(int i, int d, std::uint32_t e, const std::string& reaction);
  void judgeOwnGame(int i, int d, std::uint32_t e, const std::string& reaction);
  void brainRingFalseStart(int i, BrainRingState s);
  void multiBrainFalseStart(int i, int d, MultiBrainState s);
  template <typename State>
  void ringAnswer(int i, int d, State& state, State s, std::uint32_t e, const std::string& reaction,
                  void (QuestionEngine::*enterPhase)(State));
  std::string reactionText(std::uint32_t e) const;
  int countMayAnswer() const;
  // Brain-Ring and Multibrain: the answering display, the team's sound and the verdict box.
  Verdict askAnswerVerdict(int i, const std::string& reaction);
  // Brain-Ring and Multibrain verdict Yes.
  void awardStake(int i);
  // One clock step of Brain-Ring or Multibrain on that format's state variable.
  template <typename State>
  void ringClockTick(State& state, std::uint32_t t, std::uint32_t s);
  // Answering-team and status labels emptied, the clock repainted.
  void clearAnswerDisplay();
  void recoverFromLogError();
  void reportLogError(const std::string& path, const std::string& cause);
  void play(const char* file);
  std::string nameOf(int i) const;

  AppContext& ctx_;
  EngineState& st_;
  GamePage& page_;
  TimerHost& timers_;
  MillisClock& clock_;
  RandomSource& random_;
  SoundPlayer& sounds_;
  Beeper& beeper_;
  LinkOps& link_;
  PresentationHooks* presentation_;
  std::ostream& out_;
  bool errorBoxOpen_ = false;
};

}  // namespace buzz
