#include "UiTestSupport.h"
#include "support/ConsoleInternals.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include "text/Cp1251.h"
#include "widgets/FontUtil.h"

ConsoleRig::ConsoleRig(buzz::GameType t, const std::string& p, buzz::PortOpener* o,
                       const buzz::GameTexts* x)
    : dir(std::make_unique<QTemporaryDir>()), type(t), port(p), opener(o), texts(x) {
  buzzui::installFontSubstitutions();
  restart();
}

void ConsoleRig::restart() {
  console.reset();
  buzz::ConsoleSettings settings;
  settings.type = type;
  settings.format = format;
  settings.portName = port;
  settings.logPath = dir->filePath("scores.log").toStdString();
  console = std::make_unique<buzz::Console>(
      settings, buzz::ConsolePorts{clock, random, sounds, beeper, opener,
                                   buzz::platformFileSystem(), out, texts});
  ctx = &buzz::ConsoleInternals::context(*console);
  log = &console->log();
}

ConsoleRig::~ConsoleRig() = default;

void ConsoleRig::nameTeam(int row, const std::string& utf8Name) {
  ctx->teams.setTeamName(row, *buzz::utf8ToCp1251(utf8Name), true);
  ctx->teams.setTeamButton(row, row + 1, true);
}

QStringList ConsoleRig::logLines() const {
  QFile f(QString::fromStdString(log->path()));
  if (!f.open(QIODevice::ReadOnly)) return {};
  const std::string utf8 = buzz::cp1251ToUtf8(f.readAll().toStdString());
  QStringList lines = QString::fromStdString(utf8).split("\r\n");
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

void answerNextBox(const QString& buttonText, BoxSeen* seen, std::function<void()> whileOpen) {
  auto* poll = new QTimer;
  poll->setInterval(20);
  QObject::connect(poll, &QTimer::timeout, [poll, buttonText, seen, whileOpen] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    poll->stop();
    poll->deleteLater();
    if (seen != nullptr) {
      seen->caption = box->windowTitle();
      seen->text = box->text();
      seen->seen = true;
    }
    if (whileOpen) whileOpen();
    for (QAbstractButton* b : box->buttons()) {
      if (b->text() == buttonText) {
        b->click();
        return;
      }
    }
    box->reject();
  });
  poll->start();
}
