#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include "platform/SoundPlayer.h"

class QAudioOutput;
class QMediaPlayer;
class QSoundEffect;

// Sound cues through QtMultimedia. A cue is looked up in the working directory
// first (a quiz master's own sounds win), else in the default set: beside the
// program in a build, in the data folder when installed. Playback is
// asynchronous; a new cue stops the one playing; a missing file plays nothing.
// A sound of its own (playFile: a question's) plays as a cue does when it is
// a WAVE file, else through a QMediaPlayer where GStreamer's base plugins are
// installed (else it is refused); the cues play over it.
class QtSoundPlayer : public QObject, public buzz::SoundPlayer {
  Q_OBJECT
 public:
  // searchDirs: where to look, in order; by default defaultSearchDirs of the
  // running program's folder.
  explicit QtSoundPlayer(QObject* parent = nullptr);
  QtSoundPlayer(QStringList searchDirs, QObject* parent);

  // soundSearchDirs (platform/SoundDirs.h).
  static QStringList defaultSearchDirs(const QString& programDir);

  void play(const std::string& fileName) override;
  bool playFile(const std::string& path) override;
  void stop() override;

  // The file a cue would play now, empty when there is none.
  QString resolve(const QString& fileName) const;
  // The file of the last cue that started, for tests and diagnostics.
  QString lastStarted() const { return lastStarted_; }

 private:
  QStringList dirs_;  // empty entry: the working directory at the time of the cue
  QHash<QString, QSoundEffect*> effects_;
  QSoundEffect* playing_ = nullptr;
  QSoundEffect* own_ = nullptr;    // playFile's WAVE file
  QMediaPlayer* media_ = nullptr;  // made at the first playFile of another format
  QAudioOutput* output_ = nullptr;
  QString lastStarted_;
};
