#pragma once

#include <QString>
#include <memory>

class QSettings;

// The console's settings: the user's (~/.config/buzzpanel/buzzpanel.conf on
// Linux, or under $XDG_CONFIG_HOME; on Windows the registry key
// HKEY_CURRENT_USER\Software\buzzpanel\buzzpanel), or, when file is given,
// that INI file (tests, scripted runs). Everything the console remembers
// shares them.
std::unique_ptr<QSettings> openUserSettings(const QString& file);
