#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "PackMediaRoute.h"
#include "engine/FactListener.h"

class QIODevice;
class QTemporaryFile;

namespace buzz {
class FactStream;
class SoundPlayer;
}  // namespace buzz

// What the hall gets of the media of the pack's question it is shown, beyond
// the Qt board's own drawing: its pictures served to the LAN's board pages
// (`route`, PackMediaRoute) and its sound played through the console's sound
// port. Both follow the facts: a question shown to the hall puts in its
// pictures and starts its first sound; the question over, another one, or
// the pack gone takes the pictures out and stops the sound.
//
// A sound is copied out of the pack on demand into a private temporary file
// (at most kMaxSoundBytes; QTemporaryFile: readable by the user only, removed
// when the sound stops), never the whole pack into memory; a picture is read
// within PackMediaRoute::kMaxBytes and served only once it decodes as a
// picture within PackLimits. Runs on the UI thread; facts and sounds are not
// owned and must outlive it.
class HallMedia : public QObject, public buzz::FactListener {
  Q_OBJECT
 public:
  // Where the pack's media come from: the console's open pack.
  struct Source {
    // A media's bytes (a package's entry, or a list's picture file beside
    // the list), at most maxBytes; empty when it cannot be read.
    std::function<QByteArray(const std::string& name, qint64 maxBytes)> read;
    // A package's entry streamed to sink, at most maxBytes; false when it
    // could not be (too large, unreadable, no package).
    std::function<bool(const std::string& entry, QIODevice& sink, qint64 maxBytes)> copy;
  };

  static constexpr qint64 kMaxSoundBytes = 128LL << 20;

  HallMedia(buzz::FactStream& facts, QObject* parent = nullptr);
  ~HallMedia() override;

  void setSource(Source source) { source_ = std::move(source); }
  // The port the sounds play through; null (the default): none play.
  void setSounds(buzz::SoundPlayer* sounds) { sounds_ = sounds; }

  const buzznet::PackMediaRoute& route() const { return route_; }
  // The entry whose sound plays now; empty when none does.
  const QString& playing() const { return playing_; }
  // The sound the console could not play (its entry), until the next question.
  const QString& failed() const { return failed_; }

  void onFact(const buzz::GameFact& fact, const buzz::GameSnapshot& now) override;

 signals:
  // playing() or failed() changed.
  void soundChanged();

 private:
  void sync(const buzz::GameSnapshot& now);
  void start(const buzz::PackQuestion& q);
  void stopAll();
  bool playSound(const std::string& entry);

  buzz::FactStream& facts_;
  buzz::SoundPlayer* sounds_ = nullptr;
  Source source_;
  buzznet::PackMediaRoute route_;
  QByteArray shownKey_;  // the question the hall sees; empty: none
  std::unique_ptr<QTemporaryFile> soundFile_;
  QString playing_;
  QString failed_;
};
