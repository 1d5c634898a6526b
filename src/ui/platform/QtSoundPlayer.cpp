#include "platform/QtSoundPlayer.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMediaPlayer>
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
  stop();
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

bool QtSoundPlayer::playFile(const std::string& path) {
  const QString file = QString::fromStdString(path);
  if (!QFileInfo(file).isFile()) return false;
  stop();
  if (media_ == nullptr) {
    media_ = new QMediaPlayer(this);
    output_ = new QAudioOutput(this);
    media_->setAudioOutput(output_);
  }
  media_->setSource(QUrl::fromLocalFile(file));
  if (media_->error() != QMediaPlayer::NoError) return false;
  media_->play();
  lastStarted_ = file;
  return true;
}

void QtSoundPlayer::stop() {
  if (playing_ != nullptr) playing_->stop();
  playing_ = nullptr;
  // The file stays the caller's to remove: the player lets go of it here.
  if (media_ != nullptr) media_->setSource(QUrl());
}
