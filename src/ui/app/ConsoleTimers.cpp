/*
 * Keeps one QTimer per id in a map, made on the first setTimer and reused by later ones. Each
 * timeout passes through fire, which counts it and calls into the console. A score-log error is
 * caught there, so it does not travel on into Qt's event loop.
 */
#include "app/ConsoleTimers.h"

#include <QTimer>
#include <ostream>

#include "console/Console.h"
#include "log/ScoreLogError.h"

ConsoleTimers::ConsoleTimers(buzz::Console& console, QObject* parent)
    : QObject(parent), console_(console) {
  setObjectName(QStringLiteral("consoleTimers"));
}

ConsoleTimers::~ConsoleTimers() {
  stopAll();
}

void ConsoleTimers::setTimer(int id, int milliseconds) {
  // The reference lets the new timer fill the map slot that operator[] has just made as null.
  QTimer*& timer = timers_[id];
  if (timer == nullptr) {
    timer = new QTimer(this);
    // The 10 ms poll orders presses; a coarse timer would bunch them.
    timer->setTimerType(Qt::PreciseTimer);
    connect(timer, &QTimer::timeout, this, [this, id] { fire(id); });
  }
  timer->start(milliseconds);
}

void ConsoleTimers::killTimer(int id) {
  const auto it = timers_.find(id);
  if (it != timers_.end()) it->second->stop();
}

void ConsoleTimers::stopAll() {
  for (const auto& [id, timer] : timers_) timer->stop();
}

bool ConsoleTimers::running(int id) const {
  const auto it = timers_.find(id);
  return it != timers_.end() && it->second->isActive();
}

void ConsoleTimers::fire(int id) {
  // Counted before the call, so a firing that throws counts too.
  ++fired_;
  try {
    console_.fireTimer(id);
  } catch (const buzz::ScoreLogError& e) {
    if (onLogError_) {
      onLogError_(e);
    } else {
      console_.out() << "score log: " << e.what() << std::endl;
    }
  }
}
