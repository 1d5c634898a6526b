/*
 * Derives the sound folders by path arithmetic alone; whether they exist is not checked.
 */
#include "platform/SoundDirs.h"

#include <QDir>

#include "BuildInfo.h"

QStringList soundSearchDirs(const QString& programDir) {
  const QDir bin(programDir);
  return {QString(), bin.filePath("sounds"),
          QDir::cleanPath(bin.filePath(QString::fromUtf8(buzz::kDataDirFromBinDir) + "/sounds"))};
}
