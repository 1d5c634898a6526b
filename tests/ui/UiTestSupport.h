#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <QtGlobal>
#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "LanAttachment.h"
#include "support/ConsoleRig.h"

class MainWindow;
class QMessageBox;

// The shared console rig, with the front end's font substitutions: the
// pages' tests measure and paint their texts, and those fonts live in the ui
// library, which tests/support must not depend on.
struct ConsoleRig : buzz::testing::ConsoleRig {
  explicit ConsoleRig(buzz::GameType type, const std::string& port = "CON",
                      buzz::PortOpener* opener = nullptr, const buzz::GameTexts* texts = nullptr);
};

// The LAN server on the rig's console as the program attaches it: phones
// press on arrival, the server's time-outs run on a real clock. Not
// listening yet; the rig must outlive it.
buzznet::LanAttachment attachLan(ConsoleRig& rig);
// Where a test's server listens: loopback, on a port the system picks.
buzznet::LanSettings loopbackLan();

// The control of parent with this object name; a missing one ends the test
// run, as the page it was looked for on is not the page it should be.
template <typename T>
T* child(QWidget* parent, const char* name) {
  T* w = parent->findChild<T*>(name);
  if (w == nullptr) qFatal("no control named %s", name);
  return w;
}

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

// The console's main window while it is shown as the program runs it (a
// top-level window of the application's loop, not a modal one), else null.
MainWindow* shownSheet();
