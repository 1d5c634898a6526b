#pragma once

#include <QByteArray>
#include <QTcpSocket>

#include "FrameGuard.h"

namespace buzznet {

// One connection of the LAN server's port. It is a plain QTcpSocket until
// HttpGate hands it to the WebSocket server (upgrading); from then on:
// - the head of the answer Qt writes loses its Access-Control-* lines (the
//   101 would otherwise allow every origin, "*", where the server allows
//   only its own; a WebSocket has no use for them);
// - from the end of a 101 on, every byte the peer sends passes a FrameGuard
//   before Qt's WebSocket reads it: a frame over the limit never reaches Qt,
//   whose own limit would close the connection without the server's error;
//   frameRefused tells the server instead, and it closes the connection with
//   its error first.
//
// The guarded bytes wait here until Qt reads them; Qt's WebSocket reads on a
// queued call after readyRead, and this socket takes the new bytes in on
// readyRead itself, before any reader.
class LanSocket : public QTcpSocket {
  Q_OBJECT
 public:
  explicit LanSocket(QObject* parent = nullptr) : QTcpSocket(parent) {}

  // The socket is handed to the WebSocket server: a message may hold at most
  // maxMessageBytes.
  void upgrading(qint64 maxMessageBytes);
  // The size the first refused frame claimed (see FrameGuard); -1 while none.
  qint64 refusedBytes() const { return guard_.refusedBytes(); }

  qint64 bytesAvailable() const override;

 signals:
  // A frame over the limit came and was dropped: the data frames after it
  // are dropped too. bytes: refusedBytes().
  void frameRefused(qint64 bytes);

 protected:
  qint64 readData(char* data, qint64 maxSize) override;
  qint64 writeData(const char* data, qint64 size) override;

 private:
  enum class Stage { Http, AnswerHead, Frames };
  // Moves what the peer sent since the last call through the guard.
  void takeIn();

  Stage stage_ = Stage::Http;
  QByteArray head_;  // the answer's head while Qt writes it
  FrameGuard guard_{0};
  QByteArray passed_;  // guarded bytes, Qt has read those before passedAt_
  qsizetype passedAt_ = 0;
  bool takingIn_ = false;
};

}  // namespace buzznet
