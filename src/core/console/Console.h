#pragma once

#include <array>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/AppContext.h"
#include "console/LogRelay.h"
#include "engine/GameDisplay.h"
#include "engine/GameFacts.h"
#include "engine/GameType.h"
#include "engine/QuestionEngine.h"
#include "link/ButtonSources.h"
#include "log/ScoreLog.h"
#include "log/ScoreLogError.h"
#include "log/ScoreLogFormat.h"
#include "teams/TeamViews.h"

namespace buzz {

class Beeper;
class FileSystem;
class GameDialogs;
class KeyboardSource;
class Link;
class MillisClock;
class PortOpener;
class RandomSource;
class SoundPlayer;
class TimerHost;

// What the start-up fixes.
struct ConsoleSettings {
  GameType type = GameType::Brainzion;
  // "COM1", "COM2", "CON" (keyboard mode, in any case) or a device path.
  std::string portName = "CON";
  // The score log; the console keeps it in the working directory.
  std::string logPath = std::string(kScoreLogFileName);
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
class Console : private TeamViews {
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

  AppContext& context() { return ctx_; }
  TeamTable& teams() { return ctx_.teams; }
  QuestionEngine& engine() { return *engine_; }
  GameDisplay& display() { return display_; }
  GameFacts& facts() { return facts_; }
  ButtonSources& sources() { return sources_; }
  ScoreLog& log() { return log_; }
  std::ostream& out() { return out_; }
  GameType gameType() const { return ctx_.gameType; }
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
  // network source puts every source on the console's clock
  // (ButtonSources::setCommonClock) and has the box's clock mapped onto it,
  // sampled only while no question runs (Phase::Idle).
  ButtonSource* addSource(std::unique_ptr<ButtonSource> source);
  // Called after every line that reached the score log.
  void onLineAppended(LogRelay::Listener listener) { relay_.onAppended(std::move(listener)); }

  // The game begins: binds the page's timers and modal boxes, opens the box,
  // starts kGameTimers, sets up the displays, selects the first value, shows
  // the teams and resets the question (which restarts the box). Runs once;
  // the page's own set-up (fonts, captions) comes before it. May throw
  // ScoreLogError from the views' refresh; the page shows it.
  void start(TimerHost& timers, GameDialogs& dialogs);
  bool started() const { return started_; }

  // The quiz master chose an item of the question-value box, or clicked the checkbox.
  void chooseValue(int position);
  void toggleDouble(bool checked);

  // The protocol page. Texts are the file's own bytes (Windows-1251, CR LF).
  std::string readProtocol();
  // Appends the line of every active row, named or not ("Текущий счет").
  void writeCurrentScores();
  // Replaces the log with the editor's text; throws ScoreLogError with the
  // old log whole.
  void saveProtocol(std::string_view editorText);
  // Rebuilds the team table from the log and refreshes the views; throws
  // ScoreLogError with the table as it was.
  void replayProtocol();

 private:
  void refreshTeamViews(const TeamTable& table) override;
  void playWithPhones();

  MillisClock& clock_;
  FileSystem& files_;
  ScoreLog log_;
  LogRelay relay_;  // the table's sink: the log, then whoever follows it
  AppContext ctx_;
  std::ostream& out_;
  GameDisplay display_;
  GameFacts facts_;
  ButtonSources sources_;
  KeyboardSource* keyboard_ = nullptr;
  Link* box_ = nullptr;
  std::unique_ptr<QuestionEngine> engine_;
  TeamViews* views_ = nullptr;
  std::optional<ScoreLogError> replayError_;
  bool started_ = false;
};

}  // namespace buzz
