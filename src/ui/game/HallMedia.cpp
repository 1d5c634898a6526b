/*
 * Keeps a question's media in step with what the hall sees. Every Pack fact goes to sync, which
 * compares the key of the shown question with the last one; on a change stopAll takes the old
 * media out before start fills the route and tries a sound. playing_ and failed_ hold the outcome,
 * and soundChanged tells listeners to read them again.
 */
#include "game/HallMedia.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <variant>

#include "PackImage.h"
#include "engine/FactStream.h"
#include "platform/SoundPlayer.h"

HallMedia::HallMedia(buzz::FactStream& facts, QObject* parent) : QObject(parent), facts_(facts) {
  facts_.subscribe(*this);
}

// The player stops before the members go, because destroying soundFile_ removes the file being
// played.
HallMedia::~HallMedia() {
  facts_.unsubscribe(*this);
  if (!playing_.isEmpty() && sounds_ != nullptr) sounds_->stop();
}

void HallMedia::onFact(const buzz::GameFact& fact, const buzz::GameSnapshot& now) {
  if (std::holds_alternative<buzz::fact::Pack>(fact)) sync(now);
}

void HallMedia::sync(const buzz::GameSnapshot& now) {
  const std::optional<buzz::PackQuestion>& q = now.pack.question;
  const bool seen = now.pack.kind != buzz::PackView::Kind::None && q && q->shown && !q->over;
  // The cell or the list's place names the question: a redraw of the same one
  // neither restarts its sound nor reads its pictures again.
  const QByteArray key = seen ? buzznet::PackMediaRoute::pathFor(*q, 0) : QByteArray();
  if (key == shownKey_) return;
  stopAll();
  shownKey_ = key;
  if (seen) start(*q);
}

void HallMedia::start(const buzz::PackQuestion& q) {
  QList<buzznet::PackMediaRoute::Picture> pictures;
  for (const std::string& name : buzznet::PackMediaRoute::pictureNames(q)) {
    if (pictures.size() >= buzznet::PackMediaRoute::kMaxPictures) break;
    buzznet::PackMediaRoute::Picture p;
    const QByteArray bytes =
        source_.read ? source_.read(name, buzznet::PackMediaRoute::kMaxBytes) : QByteArray();
    // Served only as what its own bytes decode as, within the pack's limits.
    if (!bytes.isEmpty() && buzz::pack::decodeImage(bytes, {}, QString::fromStdString(name))) {
      QBuffer buffer;
      buffer.setData(bytes);
      buffer.open(QIODevice::ReadOnly);
      p.format = QImageReader(&buffer).format();
      p.body = bytes;
    }
    // An unreadable or undecodable picture still takes its place, empty, so positions here keep
    // matching those in pictureNames.
    pictures.append(p);
  }
  route_.setPictures(q, std::move(pictures));

  // Only the first audio item that has an entry is tried, and the loop ends even when it fails.
  for (const buzz::pack::ContentItem& item : q.content) {
    if (item.kind != buzz::pack::ContentItem::Kind::Audio || item.entry.empty()) continue;
    if (playSound(item.entry)) {
      playing_ = QString::fromStdString(item.entry);
    } else {
      failed_ = QString::fromStdString(item.entry);
    }
    emit soundChanged();
    break;
  }
}

// The file is flushed and closed before the player opens it by name. soundFile_ takes it over only
// on success; on any earlier return the local pointer removes it.
bool HallMedia::playSound(const std::string& entry) {
  if (sounds_ == nullptr || !source_.copy) return false;
  // The entry's own extension, when it is a plain one: the decoder may go by it.
  QString suffix = QFileInfo(QString::fromStdString(entry)).suffix();
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]{1,5}$"));
  if (!plain.match(suffix).hasMatch()) suffix = QStringLiteral("bin");
  auto file = std::make_unique<QTemporaryFile>(
      QDir::temp().filePath(QStringLiteral("buzzpanel-sound-XXXXXX.") + suffix));
  if (!file->open()) return false;
  if (!source_.copy(entry, *file, kMaxSoundBytes) || !file->flush()) return false;
  file->close();
  if (!sounds_->playFile(file->fileName().toStdString())) return false;
  soundFile_ = std::move(file);
  return true;
}

// Listeners are told last, so they read both names already empty, and not at all if there was no
// sound.
void HallMedia::stopAll() {
  route_.clear();
  const bool had = !playing_.isEmpty() || !failed_.isEmpty();
  if (!playing_.isEmpty() && sounds_ != nullptr) sounds_->stop();
  soundFile_.reset();
  playing_.clear();
  failed_.clear();
  if (had) emit soundChanged();
}
