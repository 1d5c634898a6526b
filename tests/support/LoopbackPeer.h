#pragma once

#include <QJsonDocument>
#include <QString>
#include <memory>
#include <utility>

#include "PeerConnection.h"
#include "support/LoopbackEnd.h"

namespace buzz::testing {

// The server's side of a loopback connection: a PeerConnection in memory.
// What the server sends lands in the end's `received` at once, what the end
// sends reaches the server at once. A close is answered at once when the end
// answersClose: the server is told `gone` from inside its close(), as the
// contract allows a transport to.
class LoopbackPeer : public buzznet::PeerConnection {
 public:
  LoopbackPeer(buzznet::PeerOrigin origin, std::shared_ptr<LoopbackEnd> far)
      : PeerConnection(std::move(origin)), end_(std::move(far)) {
    end_->toServer_ = [this](const QString& text) {
      if (!closeSent_) received(text);
    };
    end_->badToServer_ = [this](BadFrame kind, qint64 bytes) {
      if (!closeSent_) refused(kind, bytes);
    };
    end_->leave_ = [this] { end(); };
  }
  ~LoopbackPeer() override {
    end_->toServer_ = nullptr;
    end_->badToServer_ = nullptr;
    end_->leave_ = nullptr;
    if (!end_->closed) end_->aborted = true;
  }

  void send(const QString& text) override {
    if (ended() || closeSent_) return;
    end_->received.append(QJsonDocument::fromJson(text.toUtf8()).object());
  }
  void close(int code, const QString& reason) override {
    if (ended() || closeSent_) return;
    closeSent_ = true;
    end_->closed = true;
    end_->closeCode = code;
    end_->closeReason = reason;
    if (end_->answersClose) end();
  }
  void abort() override {
    if (!end_->closed) end_->aborted = true;
    end();
  }

 private:
  std::shared_ptr<LoopbackEnd> end_;
  bool closeSent_ = false;
};

}  // namespace buzz::testing
