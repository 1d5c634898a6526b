#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QObject>
#include <algorithm>
#include <cstring>
#include <functional>

#include "FrameGuard.h"

namespace buzznet {

// What a server asks of a guarded connection, whatever socket class it is.
class GuardedStream {
 public:
  virtual ~GuardedStream() = default;
  // The socket is handed to the WebSocket server: a message may hold at most
  // maxMessageBytes.
  virtual void upgrading(qint64 maxMessageBytes) = 0;
  // The size the first refused frame claimed (see FrameGuard); -1 while none.
  virtual qint64 refusedBytes() const = 0;
  // Called once, when the first frame over the limit was dropped (with
  // refusedBytes()): the data frames after it are dropped too.
  std::function<void(qint64 bytes)> onRefused;
};

// A socket that is plain until a server hands it to Qt's WebSocket server
// (upgrading); from then on:
// - the head of the answer Qt writes loses its Access-Control-* lines (the
//   101 would otherwise allow every origin, "*", where the server allows
//   only its own; a WebSocket has no use for them);
// - from the end of a 101 on, every byte the peer sends passes a FrameGuard
//   before Qt's WebSocket reads it: a frame over the limit never reaches Qt,
//   whose own limit would close the connection without the server's error;
//   onRefused tells the server instead, and it closes the connection with
//   its error first.
//
// Base is QTcpSocket, or QSslSocket once encrypted: both keep what the peer
// sent (decrypted) in the device's buffer and read nothing more in readData.
// The guarded bytes wait here until Qt reads them; Qt's WebSocket reads on a
// queued call after readyRead, and this socket takes the new bytes in on
// readyRead itself, before any reader.
template <class Base>
class GuardedSocket : public Base, public GuardedStream {
 public:
  explicit GuardedSocket(QObject* parent = nullptr) : Base(parent) {}

  void upgrading(qint64 maxMessageBytes) override {
    if (stage_ != Stage::Http) return;
    stage_ = Stage::AnswerHead;
    guard_ = FrameGuard(maxMessageBytes);
    QObject::connect(this, &QIODevice::readyRead, this, [this] { takeIn(); });
  }
  qint64 refusedBytes() const override { return guard_.refusedBytes(); }

  qint64 bytesAvailable() const override {
    return Base::bytesAvailable() + passed_.size() - passedAt_;
  }

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    // Also what re-arms the read notifier; buffered, it never reads the network.
    const qint64 socket = Base::readData(data, maxSize);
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

  qint64 writeData(const char* data, qint64 size) override {
    if (stage_ != Stage::AnswerHead) return Base::writeData(data, size);
    head_.append(data, static_cast<qsizetype>(size));
    const qsizetype end = head_.indexOf("\r\n\r\n");
    if (end < 0) return size;  // the head's end comes in a later write
    const QByteArray head = head_.left(end + 4);
    const QByteArray after = head_.mid(end + 4);
    head_.clear();
    const QByteArray answer = withoutCors(head) + after;
    if (Base::writeData(answer.constData(), answer.size()) < 0) return -1;
    stage_ = head.startsWith("HTTP/1.1 101") ? Stage::Frames : Stage::Http;
    // Whatever the peer sent behind its request is guarded too.
    takeIn();
    return size;
  }

 private:
  enum class Stage { Http, AnswerHead, Frames };

  // The head without its Access-Control-* lines.
  static QByteArray withoutCors(const QByteArray& head) {
    const QList<QByteArray> lines = head.split('\n');
    QByteArray out;
    for (const QByteArray& line : lines) {
      if (line.toLower().startsWith("access-control-")) continue;
      out += line + '\n';
    }
    out.chop(1);  // split leaves an empty piece after the last '\n'
    return out;
  }

  // Moves what the peer sent since the last call through the guard.
  void takeIn() {
    if (stage_ != Stage::Frames || takingIn_) return;
    // Only what came from the peer sits in the device's buffer here: Qt
    // reads whole frames only, so it leaves nothing of them behind.
    takingIn_ = true;
    const QByteArray fresh = this->read(QIODevice::bytesAvailable());
    takingIn_ = false;
    if (fresh.isEmpty()) return;
    const bool refusedBefore = guard_.refusedBytes() >= 0;
    passed_ += guard_.feed(fresh);
    if (!refusedBefore && guard_.refusedBytes() >= 0 && onRefused) onRefused(guard_.refusedBytes());
  }

  Stage stage_ = Stage::Http;
  QByteArray head_;  // the answer's head while Qt writes it
  FrameGuard guard_{0};
  QByteArray passed_;  // guarded bytes, Qt has read those before passedAt_
  qsizetype passedAt_ = 0;
  bool takingIn_ = false;
};

}  // namespace buzznet
