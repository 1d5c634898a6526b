#pragma once

#include <array>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/AppContext.h"
#include "console/CommandResult.h"
#include "console/ConsoleCommand.h"
#include "console/LogRelay.h"
#include "console/PackPlay.h"
#include "console/UndoHistory.h"
#include "console/ValueBoxChoice.h"
#include "engine/GameDisplay.h"
#include "engine/GameFacts.h"
#include "engine/GameType.h"
#include "engine/GameView.h"
#include "engine/QuestionEngine.h"
#include "link/ButtonSources.h"
#include "log/ScoreLog.h"
#include "log/ScoreLogError.h"
#include "log/ScoreLogFormat.h"
#include "log/UndoJournal.h"
#include "record/GameRecord.h"
#include "teams/TeamViews.h"

namespace buzz {

class Beeper;
class FileSystem;
class GameDialogs;
class GameTexts;
class KeyboardSource;
class Link;
class MillisClock;
class PortOpener;
class PresentationHooks;
class RandomSource;
class SoundPlayer;
class TimerHost;
class WallClock;

// What the start-up fixes.
struct ConsoleSettings {
  // The format to run; the console throws std::invalid_argument for null.
  // Not owned; must outlive the console.
  const GameFormat* format = &FormatCatalog::builtIn(GameType::Brainzion);
  // "COM1", "COM2", "CON" (keyboard mode, in any case) or a device path.
  std::string portName = "CON";
  // The score log; the console keeps it in the working directory.
  std::string logPath = std::string(kScoreLogFileName);
  // The game record; empty: kGameRecordFileName in the log's folder.
  std::string recordPath;
  // Where the question-value box stood when this format last ran; start()
  // puts it back. None: the first item, unticked.
  std::optional<ValueBoxChoice> valueBox;
  // Where the game stands in its question pack; empty: kPackStateFileName in
  // the log's folder.
  std::string packStatePath;
};

// The platform services the console talks through. None is owned; all must
// outlive the console. The program passes the real ones, tests pass fakes.
struct ConsolePorts {
  MillisClock& clock;
  RandomSource& random;
  SoundPlayer& sounds;
  Beeper& beeper;
  PortOpener* opener;  // null: no port name ever opens
  FileSystem& files;   // where the score log lives
  std::ostream& out;   // the console's diagnostic lines
  // The words the engine shows; null: the Russian defaults.
  const GameTexts* texts = nullptr;
  // When the game record's sessions start; null: they carry no start time.
  WallClock* wallClock = nullptr;
};

// The whole console without a window: the application context with its team
// table, the score log and the start-up replay, the button sources (the box
// or keyboard emulation, and any that plug in later), the question engine for
// the chosen format, the displays it writes and the game facts the hall
// follows. A front end builds one, subscribes its views, binds its timers and
// its modal boxes with start(), and forwards the quiz master's commands.
//
// Construction removes the new files that saves killed before their rename
// left beside the log, then replays the score log into the team table (before
// any view is attached, so the replay shows nothing) and keeps a failure to
// read it for the front end to show; the console then starts with cleared rows.
//
// Everything runs on the UI thread.
class Console : private TeamViews, private GameView, private FactListener {
 public:
  static constexpr std::uint32_t kBaudRate = 57600;
  struct TimerPlan {
    int id;
    int periodMs;
  };
  // The timers start() runs for the whole game: the refresh and the poll.
  static constexpr std::array<TimerPlan, 2> kGameTimers{
      {{QuestionEngine::kRefreshTimer, QuestionEngine::kPeriodMs},
       {QuestionEngine::kPollTimer, QuestionEngine::kPeriodMs}}};

  Console(ConsoleSettings settings, const ConsolePorts& ports);
  ~Console() override;
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  GameDisplay& display() { return display_; }
  // The game facts, to follow; only the console publishes them.
  FactStream& facts() { return facts_; }
  ButtonSources& sources() { return sources_; }
  ScoreLog& log() { return log_; }
  // The game record beside the log: every question, press and verdict. A
  // reset of the scores starts it afresh.
  GameRecord& record() { return record_; }
  std::ostream& out() { return out_; }
  // The clock every press is stamped against.
  MillisClock& clock() { return clock_; }
  FileSystem& files() { return files_; }
  // What the pages show of the format running.
  const GameFormat& format() const { return ctx_.format(); }
  bool keyboardMode() const { return ctx_.keyboardMode; }
  // Keyboard emulation in keyboard mode, else null.
  KeyboardSource* keyboard() { return keyboard_; }
  // The serial box outside keyboard mode, else null.
  Link* box() { return box_; }

  // The start-up replay's failure, if it had one.
  const std::optional<ScoreLogError>& replayError() const { return replayError_; }

  // The screens of the team table (the main window); null detaches them.
  void setTeamViews(TeamViews* views) { views_ = views; }
  // Another source of presses (the network); the engine is not touched. A
  // network or input-device source puts every source on the console's clock
  // (ButtonSources::setCommonClock) and has the box's clock mapped onto it,
  // sampled only while no question runs (Phase::Idle).
  ButtonSource* addSource(std::unique_ptr<ButtonSource> source);
  // Called after every line that reached the score log.
  void onLineAppended(LogRelay::Listener listener) { relay_.onAppended(std::move(listener)); }

  // The game begins: binds the page's timers and modal boxes, opens the box,
  // starts kGameTimers, sets up the displays, selects the first value, shows
  // the teams and resets the question (which restarts the box). Then the
  // settings' valueBox, if any, is put back as the quiz master would: the
  // checkbox ticked first (only where the format shows it), then the item (a
  // position outside the items is ignored). Runs once; the page's own set-up
  // (fonts, captions) comes before it. May throw ScoreLogError from the views'
  // refresh; the page shows it.
  void start(TimerHost& timers, GameDialogs& dialogs);
  bool started() const { return started_; }

  // Every command a screen gives the game goes through here: the game page's
  // buttons and boxes, a remote, a test. A command that answers a box names
  // it (its request id), one that moves the question may name the phase it
  // expects; a repeated, stale or untimely one is refused with the reason and
  // changes nothing (no fact, no log line). While a verdict or false-start
  // box waits, start, "Время!" and "Сбросить" are refused: the box owns the
  // question. Start, "Время!", "Сбросить", undo and redo may throw
  // ScoreLogError (a line the command had to write); the page shows it. A
  // verdict never throws: a score log that cannot be written ends the
  // question and is shown in the error box. The game's commands only after
  // start(); undo and redo at any time.
  CommandResult command(const ConsoleCommand& command);

  // The question pack. cmd::OpenPack gives the console a pack read from a
  // file (the readers are the front end's); the pack's commands (a cell, a
  // round, the list's next question, the text or the answer to the hall, a
  // stake, the team a question is given to) move it between questions and
  // are refused while one runs or a box waits; each is told as a fact::Pack
  // and the snapshot's `pack`. "Своя Игра": a picked cell's price becomes
  // the question's cost through the value box, and the cell goes dark once
  // its question starts (a press or "Время!"). Where the game stands is
  // written beside the log at once, so a restart that opens the same file
  // (packToResume) goes on at the same grid with the same cells played.
  //
  // The file the game had open when it last ran, for the front end to read
  // and open again; none when no state was remembered or a pack is open.
  std::optional<std::string> packToResume() const;

  // Thin wrappers of command() for the game page's buttons: the start button
  // ("Старт", "Вопрос", and "Время!" in "Своя Игра"), the restart button
  // ("Время!" of "Брейн-Ринг" and "Мультибрейн") and "Сбросить", whatever
  // the phase.
  void startQuestion() { command(cmd::StartQuestion{}); }
  void callTime() { command(cmd::CallTime{}); }
  void resetQuestion() { command(cmd::ResetQuestion{}); }
  // A timer bound by start() fired: id is the one start() or the engine set.
  void fireTimer(int id);
  // Draws the clock again (the game page came back to the front).
  void repaintClock();
  // The registration page's presentation controls; null until it exists.
  void setPresentationHooks(PresentationHooks* hooks);

  // The teams as every page shows them; changed only through the commands below.
  const TeamTable& teamTable() const { return ctx_.teams; }
  // The registration page. Names are UTF-8. Each command writes what changed
  // to the score log as one step for "Отменить" and refreshes every screen;
  // each may throw ScoreLogError with the rows written so far kept (the
  // screens are not refreshed then: refreshTeams puts the table back).
  //
  // names[i] for row i; a name a log line cannot hold (LogLine::holdsName:
  // outside Windows-1251, a '|' or a control character) leaves its row as it
  // is. The same name changes nothing; a first name brings the starting capital.
  void renameTeams(const std::array<std::string, TeamTable::kRows>& names);
  // Gives button (0: none) to row, taking it from any other active row.
  void assignButton(int row, int button);
  // Every row gives up its button (the presentation starts).
  void releaseButtons();
  // "Сбросить счет": every active row to the starting capital and score 0.
  void resetScores();
  std::int32_t startingCapital() const { return ctx_.teams.startingCapital(); }
  void setStartingCapital(std::int32_t money) { ctx_.teams.setStartingCapital(money); }
  // While on, a press gives its button to the row whose list has the focus.
  bool presentationMode() const { return ctx_.teams.presentationMode(); }
  void setPresentationMode(bool on) { ctx_.teams.setPresentationMode(on); }
  // Shows the table on every screen again. May throw ScoreLogError from a view.
  void refreshTeams();

  // cmd::GiveVerdict for the verdict pending now (GameSnapshot::verdict),
  // whichever it is; false, and nothing changes, when none is.
  bool giveVerdict(Verdict verdict);
  // cmd::DismissFalseStart for the box open now; false when none is.
  bool dismissFalseStart();

  // The quiz master chose an item of the question-value box, or clicked the
  // checkbox: cmd::ChooseValue and cmd::ToggleDouble.
  void chooseValue(int position) { command(cmd::ChooseValue{position}); }
  void toggleDouble(bool checked) { command(cmd::ToggleDouble{checked}); }
  // Where the question-value box and its checkbox stand now.
  ValueBoxChoice valueBox() const;
  // Called with the new choice each time the box or the checkbox moves, by the
  // quiz master or by the engine (the next cost, a raised stake, a reset),
  // from the end of start() on: the start's own reset and resume are not
  // reported. One listener; a new one replaces the old.
  void onValueBoxChanged(std::function<void(const ValueBoxChoice&)> listener) {
    valueBoxListener_ = std::move(listener);
  }

  // The protocol page. Texts are UTF-8 with CR LF line ends; the log keeps
  // its Windows-1251 (ScoreLog::readText, saveText).
  std::string readProtocol();
  // Appends the line of every active row, named or not ("Текущий счет").
  void writeCurrentScores();
  // Replaces the log with the editor's text, rebuilds the team table from it
  // and refreshes every screen. Throws ScoreLogError, with the old log whole
  // and the table as it was, when the text could not be saved (a character
  // Windows-1251 lacks among them). A saved log
  // starts a new undo history. A saved log that could not be read back keeps
  // the table as it was; its error is returned (the screens are refreshed).
  std::optional<ScoreLogError> saveProtocol(std::string_view editorText);

  // "Отменить" and "Вернуть": take the last change of a score, money, button
  // or name back, or bring the last one taken back again, by appending lines
  // to the log (UndoHistory); the table and the views follow. Nothing to do:
  // nothing happens. Throws ScoreLogError with nothing changed.
  bool canUndo() const { return history_.canUndo(); }
  bool canRedo() const { return history_.canRedo(); }
  void undo() { command(cmd::Undo{}); }
  void redo() { command(cmd::Redo{}); }
  UndoHistory& history() { return history_; }

 private:
  // Tests and benchmarks drive the parts directly (tests/support); the front
  // end has only the commands above.
  friend struct ConsoleInternals;
  AppContext& context() { return ctx_; }
  GameFacts& publishedFacts() { return facts_; }
  TeamTable& teams() { return ctx_.teams; }
  QuestionEngine& engine() { return *engine_; }

  // What the start-up replay read last from the log, for the record to catch
  // up with; none when the log could not be read.
  std::optional<GameRecord::LogTail> logTail() const;
  void refreshTeamViews(const TeamTable& table) override;
  void storeFromHistory(const TeamRows& rows);
  void publishHistory();
  // GameView: the console follows its own display for the value box only.
  void selectValue(int position) override;
  void setDoubleChecked(bool checked) override;
  void resumeValueBox(const ValueBoxChoice& choice);
  // Why the game's command cannot run now (start, "Время!", "Сбросить").
  Refusal questionRefusal(const std::optional<Phase>& expect) const;
  CommandResult run(const cmd::StartQuestion& c);
  CommandResult run(const cmd::CallTime& c);
  CommandResult run(const cmd::ResetQuestion& c);
  CommandResult run(const cmd::GiveVerdict& c);
  CommandResult run(const cmd::DismissFalseStart& c);
  CommandResult run(const cmd::ChooseValue& c);
  CommandResult run(const cmd::ToggleDouble& c);
  CommandResult run(const cmd::Undo& c);
  CommandResult run(const cmd::Redo& c);
  CommandResult run(const cmd::OpenPack& c);
  CommandResult run(const cmd::PickCell& c);
  CommandResult run(const cmd::ChangeRound& c);
  CommandResult run(const cmd::NextQuestion& c);
  CommandResult run(const cmd::RevealQuestion& c);
  CommandResult run(const cmd::AnswerToHall& c);
  CommandResult run(const cmd::EnterStake& c);
  CommandResult run(const cmd::GiveQuestion& c);
  // Why the pack cannot move now: a box waits or a question runs.
  Refusal packRefusal() const;
  // The chosen cell's price (or stake) to the engine, through the value box.
  void applyPackCost();
  void publishPack();
  // FactListener: a question that starts spends its cell; its end puts the
  // grid back on the hall's screens.
  void onFact(const GameFact& fact, const GameSnapshot& now) override;
  void applyValue(int position);
  void applyDouble(bool checked);
  void reportValueBox();
  // Runs a command of the quiz master's and reports its end state once.
  template <typename Command>
  void reportingOnce(Command command);
  void playWithPhones();

  MillisClock& clock_;
  FileSystem& files_;
  ScoreLog log_;
  UndoJournal journal_;
  UndoHistory history_;
  LogRelay relay_;  // the table's sink: the log, then the history and whoever follows
  AppContext ctx_;
  std::ostream& out_;
  GameDisplay display_;
  GameFacts facts_;
  GameRecord record_;  // follows facts_ and the relay
  PackPlay pack_;
  ButtonSources sources_;
  KeyboardSource* keyboard_ = nullptr;
  Link* box_ = nullptr;
  std::unique_ptr<QuestionEngine> engine_;
  TeamViews* views_ = nullptr;
  std::optional<ScoreLogError> replayError_;
  std::optional<ValueBoxChoice> resume_;
  std::function<void(const ValueBoxChoice&)> valueBoxListener_;
  ValueBoxChoice reported_;
  int reportsHeld_ = 0;
  bool reportMoves_ = false;  // from the end of start() on
  bool started_ = false;
};

}  // namespace buzz
