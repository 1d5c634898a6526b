/*
 * Sets up a console rig and its LAN server for page tests and answers modal boxes. A modal box
 * blocks its caller, so the answer is armed beforehand as a timer that fires inside the box's own
 * event loop.
 */
#include "UiTestSupport.h"
#include "support/ConsoleInternals.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include "app/MainWindow.h"
#include "support/ArrivalSource.h"
#include "text/Cp1251.h"
#include "widgets/FontUtil.h"

ConsoleRig::ConsoleRig(buzz::GameType type, const std::string& port, buzz::PortOpener* opener,
                       const buzz::GameTexts* texts)
    : buzz::testing::ConsoleRig(type, port, opener, texts) {
  buzzui::installFontSubstitutions();
}

buzznet::LanAttachment attachLan(ConsoleRig& rig) {
  buzznet::LanAttachOptions attach;
  attach.clock = buzznet::LanServer::steadyMicros;
  return buzznet::attachLan(
      *rig.console, std::make_unique<buzznet::testing::ArrivalSource>(rig.clock), rig.out, attach);
}

buzznet::LanSettings loopbackLan() {
  buzznet::LanSettings settings;
  settings.port = 0;
  settings.address = QHostAddress::LocalHost;
  return settings;
}

void answerNextBox(const QString& buttonText, BoxSeen* seen, std::function<void()> whileOpen) {
  auto* poll = new QTimer;
  poll->setInterval(20);
  QObject::connect(poll, &QTimer::timeout, [poll, buttonText, seen, whileOpen] {
    // Null when nothing modal is open or it isn't a message box; the next tick, 20 ms later, looks
    // again.
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    // Stopped before whileOpen, which may run events: another tick would answer the same box
    // twice.
    poll->stop();
    poll->deleteLater();
    if (seen != nullptr) {
      seen->caption = box->windowTitle();
      seen->text = box->text();
      seen->seen = true;
    }
    if (whileOpen) whileOpen();
    for (QAbstractButton* b : box->buttons()) {
      // The match is exact, including any & shortcut marker.
      if (b->text() == buttonText) {
        b->click();
        return;
      }
    }
    // With no such button the box is still closed, so the blocked caller returns.
    box->reject();
  });
  poll->start();
}

MainWindow* shownSheet() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* sheet = qobject_cast<MainWindow*>(w);
    if (sheet != nullptr && sheet->isVisible()) return sheet;
  }
  return nullptr;
}
