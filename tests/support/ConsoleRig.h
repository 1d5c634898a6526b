#pragma once

// A whole console on the real file system for the tests that need Qt around
// it (the pages, the line tests): the real Console with its team table,
// engine and score log, the log in a temporary folder of its own, on a clock
// the test moves (or one it gives), recorded sounds and a fake beeper.

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <sstream>
#include <string>

#include "console/Console.h"
#include "platform/FileSystem.h"
#include "platform/StdRandomSource.h"
#include "support/ConsoleInternals.h"
#include "support/FakeClock.h"
#include "support/FakePlatform.h"
#include "text/Cp1251.h"

namespace buzz::testing {

struct ConsoleRig {
  // port "CON" is keyboard mode; named rows get buttons 1, 2, ... in order.
  // opener: the box's ports, null for none. texts: the engine's words, null
  // for the Russian defaults. ownClock: the console's clock, not owned; null
  // for `clock`, which the test moves.
  explicit ConsoleRig(GameType t, const std::string& p = "CON", PortOpener* o = nullptr,
                      const GameTexts* x = nullptr, MillisClock* ownClock = nullptr)
      : dir(std::make_unique<QTemporaryDir>()),
        type(t),
        port(p),
        format(&FormatCatalog::builtIn(t)),
        opener(o),
        texts(x),
        consoleClock(ownClock != nullptr ? *ownClock : clock) {
    restart();
  }

  // Names row i (UTF-8) and gives it button i + 1, logged as the registration page would.
  void nameTeam(int row, const std::string& utf8Name) {
    ctx->teams.setTeamName(row, utf8Name, true);
    ctx->teams.setTeamButton(row, row + 1, true);
  }
  // The score log's lines, without line ends, decoded to UTF-8.
  QStringList logLines() const {
    QFile f(QString::fromStdString(log->path()));
    if (!f.open(QIODevice::ReadOnly)) return {};
    const std::string utf8 = cp1251ToUtf8(f.readAll().toStdString());
    QStringList lines = QString::fromStdString(utf8).split("\r\n");
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
  }
  // A fresh console in the same folder, as after the program was started again.
  void restart() {
    console.reset();
    ConsoleSettings settings;
    settings.format = format;
    settings.portName = port;
    settings.logPath = dir->filePath("scores.log").toStdString();
    console = std::make_unique<Console>(
        settings, ConsolePorts{consoleClock, random, sounds, beeper, opener, platformFileSystem(),
                               out, texts, &wall});
    ctx = &ConsoleInternals::context(*console);
    log = &console->log();
  }

  std::unique_ptr<QTemporaryDir> dir;
  FakeBeeper beeper;
  FakeClock clock;
  StdRandomSource random{42};
  FakeSounds sounds;
  FakeWallClock wall;
  std::ostringstream out;
  GameType type;
  std::string port;
  // The format the next restart() takes: type's, or another the test sets; not owned.
  const GameFormat* format;
  PortOpener* opener;
  const GameTexts* texts;
  MillisClock& consoleClock;
  std::unique_ptr<Console> console;
  AppContext* ctx = nullptr;  // the console's
  ScoreLog* log = nullptr;    // the console's
};

}  // namespace buzz::testing
