#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "console/ValueBoxChoice.h"
#include "engine/GameType.h"

class QSettings;

// What the console remembers of the last game, so one restarted after a crash
// or a power cut comes back to it: the format and the port chosen in the
// selection dialog, and per format where the question-value box and its
// checkbox stood. Scores are not kept here; they come from the score log.
//
// Each change is written at once and synced, so a process killed right after
// it still finds it. What is read back is checked: an unknown format, a port
// the dialog could not have given or a position outside 0..9 reads as nothing
// remembered.
//
// The user's settings: ~/.config/buzzpanel/buzzpanel.conf on Linux (or under
// $XDG_CONFIG_HOME), HKEY_CURRENT_USER\Software\buzzpanel\buzzpanel on Windows.
class LastGame {
 public:
  // file: an INI file to use instead of the user's settings (tests, scripted
  // runs); empty: the user's settings.
  explicit LastGame(const QString& file = QString());
  ~LastGame();
  LastGame(const LastGame&) = delete;
  LastGame& operator=(const LastGame&) = delete;

  // The format chosen last, 1..4; 0 when none is remembered.
  int format() const;
  // The port chosen last, as the dialog gave it ("COM1", "CON", a device
  // path); empty when none is remembered.
  QString port() const;
  // Where the box stood when the format last ran.
  std::optional<buzz::ValueBoxChoice> valueBox(buzz::GameType type) const;

  void rememberChoice(int format, const QString& port);
  void rememberValueBox(buzz::GameType type, const buzz::ValueBoxChoice& choice);

  // True for "COM1", "COM2", "CON" in any case and for device paths
  // ("/dev/ttyUSB0", "\\.\COM3"): what the selection dialog can give.
  static bool plausiblePort(const QString& port);

 private:
  std::unique_ptr<QSettings> settings_;
};
