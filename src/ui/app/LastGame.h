#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "console/ValueBoxChoice.h"
#include "engine/GameFormat.h"

class QSettings;

// What the console remembers of the last game, so one restarted after a crash
// or a power cut comes back to it: the format and the port chosen in the
// selection dialog, and per format where the question-value box and its
// checkbox stood. Scores are not kept here; they come from the score log.
//
// A format is remembered by its key ("brainring"). The numbers 1..4 that
// earlier versions wrote (the format, "valueBox3/...") read as the built-in
// format of that number, so a user's settings keep working.
//
// Each change is written at once and synced, so a process killed right after
// it still finds it. What is read back is checked: a format the catalog does
// not have, a port the dialog could not have given or a position outside 0..9
// reads as nothing remembered.
//
// The user's settings: ~/.config/buzzpanel/buzzpanel.conf on Linux (or under
// $XDG_CONFIG_HOME), HKEY_CURRENT_USER\Software\buzzpanel\buzzpanel on Windows.
class LastGame {
 public:
  // file: an INI file to use instead of the user's settings (tests, scripted
  // runs); empty: the user's settings. catalog: the formats a remembered key
  // may name; not owned, must outlive this.
  explicit LastGame(const QString& file = QString(),
                    const buzz::FormatCatalog& catalog = buzz::FormatCatalog::builtIn());
  ~LastGame();
  LastGame(const LastGame&) = delete;
  LastGame& operator=(const LastGame&) = delete;

  // The format chosen last, one of the catalog's; null when none is remembered.
  const buzz::GameFormat* format() const;
  // The port chosen last, as the dialog gave it ("COM1", "CON", a device
  // path); empty when none is remembered.
  QString port() const;
  // Where the box stood when the format last ran.
  std::optional<buzz::ValueBoxChoice> valueBox(const buzz::GameFormat& format) const;

  void rememberChoice(const buzz::GameFormat& format, const QString& port);
  void rememberValueBox(const buzz::GameFormat& format, const buzz::ValueBoxChoice& choice);

  // True for "COM1", "COM2", "CON" in any case and for device paths
  // ("/dev/ttyUSB0", "\\.\COM3"): what the selection dialog can give.
  static bool plausiblePort(const QString& port);

 private:
  std::unique_ptr<QSettings> settings_;
  const buzz::FormatCatalog& catalog_;
};
