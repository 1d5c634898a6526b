/*
 * Opens the settings store: an INI file at the given path, or the platform's native per-user store
 * when none is named.
 */
#include "app/UserSettings.h"

#include <QSettings>

std::unique_ptr<QSettings> openUserSettings(const QString& file) {
  if (!file.isEmpty()) return std::make_unique<QSettings>(file, QSettings::IniFormat);
  return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                     QStringLiteral("buzzpanel"), QStringLiteral("buzzpanel"));
}
