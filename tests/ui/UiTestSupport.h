#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "console/Console.h"
#include "platform/FileSystem.h"
#include "platform/StdRandomSource.h"
#include "support/FakeClock.h"
#include "support/FakePlatform.h"

class QMessageBox;
class QTemporaryDir;

// Everything a sheet needs: the console on the real file system, its score
// log in a temporary folder, a clock the test moves and recorded sounds.
struct ConsoleRig {
  // port "CON" is keyboard mode; named rows get buttons 1, 2, ... in order.
  // texts: the engine's words, null for the Russian defaults.
  explicit ConsoleRig(buzz::GameType type, const std::string& port = "CON",
                      buzz::PortOpener* opener = nullptr, const buzz::GameTexts* texts = nullptr);
  ~ConsoleRig();

  // Names row i (UTF-8) and gives it button i + 1, logged as the registration page would.
  void nameTeam(int row, const std::string& utf8Name);
  // The score log's lines, without line ends, decoded to UTF-8.
  QStringList logLines() const;
  // A fresh console in the same folder, as after the program was started again.
  void restart();

  std::unique_ptr<QTemporaryDir> dir;
  buzz::testing::FakeBeeper beeper;
  buzz::testing::FakeClock clock;
  buzz::StdRandomSource random{42};
  buzz::testing::FakeSounds sounds;
  std::ostringstream out;
  buzz::GameType type;
  std::string port;
  buzz::PortOpener* opener;
  const buzz::GameTexts* texts;
  // Another format than type's, taken by the next restart(); not owned.
  const buzz::GameFormat* format = nullptr;
  std::unique_ptr<buzz::Console> console;
  buzz::AppContext* ctx = nullptr;  // the console's
  buzz::ScoreLog* log = nullptr;    // the console's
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
