#include "LanSocket.h"

#include <QList>
#include <algorithm>
#include <cstring>

namespace buzznet {

namespace {

// The head without its Access-Control-* lines.
QByteArray withoutCors(const QByteArray& head) {
  QList<QByteArray> lines = head.split('\n');
  QByteArray out;
  for (const QByteArray& line : lines) {
    if (line.toLower().startsWith("access-control-")) continue;
    out += line + '\n';
  }
  out.chop(1);  // split leaves an empty piece after the last '\n'
  return out;
}

}  // namespace

void LanSocket::upgrading(qint64 maxMessageBytes) {
  if (stage_ != Stage::Http) return;
  stage_ = Stage::AnswerHead;
  guard_ = FrameGuard(maxMessageBytes);
  connect(this, &QIODevice::readyRead, this, &LanSocket::takeIn);
}

qint64 LanSocket::bytesAvailable() const {
  return QTcpSocket::bytesAvailable() + passed_.size() - passedAt_;
}

void LanSocket::takeIn() {
  if (stage_ != Stage::Frames || takingIn_) return;
  // Only what came from the network sits in the device's buffer here: Qt
  // reads whole frames only, so it leaves nothing of them behind.
  takingIn_ = true;
  const QByteArray fresh = read(QIODevice::bytesAvailable());
  takingIn_ = false;
  if (fresh.isEmpty()) return;
  const bool refusedBefore = guard_.refusedBytes() >= 0;
  passed_ += guard_.feed(fresh);
  if (!refusedBefore && guard_.refusedBytes() >= 0) emit frameRefused(guard_.refusedBytes());
}

qint64 LanSocket::readData(char* data, qint64 maxSize) {
  // Also what re-arms the read notifier; buffered, it never reads the network.
  const qint64 socket = QTcpSocket::readData(data, maxSize);
  if (stage_ != Stage::Frames || takingIn_) return stage_ == Stage::Frames ? 0 : socket;
  const qint64 left = passed_.size() - passedAt_;
  if (left == 0 || maxSize <= 0) return socket;  // Qt asks for 0 bytes too, into no buffer
  const qint64 n = std::min<qint64>(maxSize, left);
  std::memcpy(data, passed_.constData() + passedAt_, static_cast<std::size_t>(n));
  passedAt_ += static_cast<qsizetype>(n);
  // Read from the front, dropped in one go: a flood of small frames is not
  // moved up at every read.
  if (passedAt_ == passed_.size()) {
    passed_.clear();
    passedAt_ = 0;
  } else if (passedAt_ > passed_.size() / 2) {
    passed_.remove(0, passedAt_);
    passedAt_ = 0;
  }
  return n;
}

qint64 LanSocket::writeData(const char* data, qint64 size) {
  if (stage_ != Stage::AnswerHead) return QTcpSocket::writeData(data, size);
  head_.append(data, static_cast<qsizetype>(size));
  const qsizetype end = head_.indexOf("\r\n\r\n");
  if (end < 0) return size;  // the head's end comes in a later write
  const QByteArray head = head_.left(end + 4);
  const QByteArray after = head_.mid(end + 4);
  head_.clear();
  const QByteArray answer = withoutCors(head) + after;
  if (QTcpSocket::writeData(answer.constData(), answer.size()) < 0) return -1;
  stage_ = head.startsWith("HTTP/1.1 101") ? Stage::Frames : Stage::Http;
  // Whatever the peer sent behind its request is guarded too.
  takeIn();
  return size;
}

}  // namespace buzznet
