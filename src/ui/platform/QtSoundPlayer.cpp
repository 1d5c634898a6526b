#include "platform/QtSoundPlayer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

#include "platform/SoundDirs.h"

QtSoundPlayer::QtSoundPlayer(QObject* parent)
    : QtSoundPlayer(defaultSearchDirs(QCoreApplication::applicationDirPath()), parent) {}

QtSoundPlayer::QtSoundPlayer(QStringList searchDirs, QObject* parent)
    : QObject(parent), dirs_(std::move(searchDirs)) {}

QStringList QtSoundPlayer::defaultSearchDirs(const QString& programDir) {
  return soundSearchDirs(programDir);
}

QString QtSoundPlayer::resolve(const QString& fileName) const {
  for (const QString& dir : dirs_) {
    // Looked up at every cue: files dropped into the working directory mid-game count.
    const QString path = dir.isEmpty() ? QDir::current().absoluteFilePath(fileName)
                                       : QDir(dir).absoluteFilePath(fileName);
    if (QFileInfo(path).isFile()) return path;
  }
  return {};
}

void QtSoundPlayer::play(const std::string& fileName) {
  const QString path = resolve(QString::fromStdString(fileName));
  if (path.isEmpty()) return;
  if (playing_ != nullptr) playing_->stop();
  QSoundEffect*& effect = effects_[path];
  if (effect == nullptr) {
    // Loaded once and kept: QSoundEffect decodes in the background and plays
    // as soon as it is ready, so the 10 ms timers never wait for a file.
    effect = new QSoundEffect(this);
    effect->setSource(QUrl::fromLocalFile(path));
  }
  effect->play();
  playing_ = effect;
  lastStarted_ = path;
}
