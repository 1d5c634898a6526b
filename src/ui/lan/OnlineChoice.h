#pragma once

#include <QString>
#include <memory>

class QSettings;

// Whether the console plays online and through which relay, as the quiz
// master left it on the LAN panel ("Играть по сети"), for the next start.
// Written at once and synced. A relay address that is not one the console
// would dial (RelayListener::acceptable) reads as none.
class OnlineChoice {
 public:
  // file: an INI file instead of the user's settings (tests, scripted runs).
  explicit OnlineChoice(const QString& file = QString());
  ~OnlineChoice();
  OnlineChoice(const OnlineChoice&) = delete;
  OnlineChoice& operator=(const OnlineChoice&) = delete;

  bool on() const;
  // "wss://relay.example.org"; empty when none is remembered.
  QString relay() const;
  void remember(bool on, const QString& relay);

 private:
  std::unique_ptr<QSettings> settings_;
};
