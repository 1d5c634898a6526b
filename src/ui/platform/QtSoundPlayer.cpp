#include "platform/QtSoundPlayer.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMediaPlayer>
#include <QSoundEffect>
#include <QUrl>

#include "platform/SoundDirs.h"

namespace {

bool isWave(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  const QByteArray head = f.read(12);
  return head.size() == 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WAVE";
}

// GStreamer's playback plugin, where the system's GStreamer looks for it.
bool mediaBackendPresent() {
  QStringList dirs;
  for (const char* var : {"GST_PLUGIN_SYSTEM_PATH_1_0", "GST_PLUGIN_SYSTEM_PATH"})
    dirs += QString::fromLocal8Bit(qgetenv(var)).split(':', Qt::SkipEmptyParts);
  dirs << QLibraryInfo::path(QLibraryInfo::LibrariesPath) + QStringLiteral("/gstreamer-1.0");
  for (const QString& dir : dirs)
    if (QFileInfo(QDir(dir).filePath(QStringLiteral("libgstplayback.so"))).isFile()) return true;
  return false;
}

}  // namespace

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

bool QtSoundPlayer::playFile(const std::string& path) {
  const QString file = QString::fromStdString(path);
  if (!QFileInfo(file).isFile()) return false;
  stop();
  if (isWave(file)) {
    // The cues' own way: no media backend needed.
    own_ = new QSoundEffect(this);
    own_->setSource(QUrl::fromLocalFile(file));
    own_->play();
    lastStarted_ = file;
    return true;
  }
  // Qt 6.4's GStreamer player crashes as it is made when GStreamer's base
  // plugins are missing: without them the file is not played at all.
  if (!mediaBackendPresent()) return false;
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
  // The file stays the caller's to remove: the players let go of it here.
  if (own_ != nullptr) {
    own_->stop();
    own_->deleteLater();
    own_ = nullptr;
  }
  if (media_ != nullptr) media_->setSource(QUrl());
}
