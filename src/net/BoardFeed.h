#pragma once

#include <QJsonObject>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "ClientSession.h"
#include "FrameReader.h"

namespace buzz {
class FactStream;
}

namespace buzznet {

// The LAN server's job for the hall's boards (doc/lan-protocol.md, "A
// board"): after the facts that changed the game, one board frame
// (HallFrame) to every open board, at most one per tick, and the lag from
// the first fact a frame carries to the board's "seen" of it.
// Runs on the UI thread.
class BoardFeed {
 public:
  using Clock = std::function<std::int64_t()>;  // microseconds, the server's

  // facts must outlive the feed.
  BoardFeed(const buzz::FactStream& facts, Clock clock);

  // A fact came: the next send carries it, its lag measured from now.
  void onFact();
  // The next send goes out without a fact (a new board, the server's start):
  // no lag is taken from it.
  void refresh() { dirty_ = true; }
  // A board saw frame m.frame: its lag, once per frame.
  void seen(const ClientMessage& m);
  // Sends the frame to the open boards among clients, if anything changed.
  void sendIfChanged(const std::map<PhoneId, std::unique_ptr<ClientSession>>& clients);

  // The last frame's lag and the largest, in ms; -1 before one.
  double lastLagMs() const { return lagMs_; }
  double maxLagMs() const { return lagMaxMs_; }

 private:
  const buzz::FactStream& facts_;
  Clock clock_;
  bool dirty_ = true;
  qint64 frame_ = 0;
  bool factPending_ = false;  // a fact came since the last board frame
  std::int64_t lastFactUs_ = 0;
  std::map<qint64, std::int64_t> factUs_;  // frame -> when its fact came
  double lagMs_ = -1;
  double lagMaxMs_ = -1;
};

}  // namespace buzznet
