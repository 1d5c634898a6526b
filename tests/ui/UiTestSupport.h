#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "console/AppContext.h"
#include "platform/Beeper.h"
#include "app/ConsoleServices.h"
#include "platform/MillisClock.h"
#include "log/ScoreLog.h"
#include "platform/SoundPlayer.h"
#include "platform/StdRandomSource.h"

class QMessageBox;
class QTemporaryDir;

// A clock the test moves by hand.
class FakeClock : public buzz::MillisClock {
 public:
  std::uint32_t nowMs() override { return now; }
  std::uint32_t now = 1000000;
};

class RecordingSounds : public buzz::SoundPlayer {
 public:
  void play(const std::string& fileName) override { played.push_back(fileName); }
  std::vector<std::string> played;
};

class CountingBeeper : public buzz::Beeper {
 public:
  void beep(buzz::BeepKind) override { ++beeps; }
  int beeps = 0;
};

// Everything a sheet needs, with a score log in a temporary folder.
struct ConsoleRig {
  // port "CON" is keyboard mode; named rows get buttons 1, 2, ... in order.
  explicit ConsoleRig(buzz::GameType type, const std::string& port = "CON");
  ~ConsoleRig();

  // Names row i (UTF-8) and gives it button i + 1, logged as the registration page would.
  void nameTeam(int row, const std::string& utf8Name);
  // The score log's lines, without line ends, decoded to UTF-8.
  QStringList logLines() const;

  std::unique_ptr<QTemporaryDir> dir;
  std::unique_ptr<buzz::ScoreLog> log;
  CountingBeeper beeper;
  std::unique_ptr<buzz::AppContext> ctx;
  FakeClock clock;
  buzz::StdRandomSource random{42};
  RecordingSounds sounds;
  std::ostringstream out;
  ConsoleServices services{clock, random, sounds, beeper, nullptr, out};
};

// What a modal box showed and which button the test clicked.
struct BoxSeen {
  QString caption;
  QString text;
  bool seen = false;
};

// Waits (running the event loop) for the next modal message box, records it,
// then runs `whileOpen` and clicks the button whose text is `buttonText`.
// Call before the action that opens the box.
void answerNextBox(const QString& buttonText, BoxSeen* seen,
                   std::function<void()> whileOpen = nullptr);
