/*
 * Picks the play folder and makes it the working directory, so relative paths used afterwards
 * resolve there.
 */
#include "app/DocumentsFolder.h"

#include <QDir>
#include <QStandardPaths>

QString documentsPlayFolder() {
  QString base = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (base.isEmpty()) base = QDir::homePath();
  return QDir(base).filePath(QStringLiteral("Buzzpanel"));
}

bool enterDocumentsPlayFolder(QString* error) {
  const QString folder = documentsPlayFolder();
  // mkpath also succeeds when the folder already exists, so later starts pass here too.
  if (!QDir().mkpath(folder)) {
    *error = QStringLiteral("Не удалось создать папку %1").arg(folder);
    return false;
  }
  if (!QDir::setCurrent(folder)) {
    *error = QStringLiteral("Не удалось перейти в папку %1").arg(folder);
    return false;
  }
  return true;
}
