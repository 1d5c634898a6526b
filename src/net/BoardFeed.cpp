#include "BoardFeed.h"

#include <QJsonArray>
#include <algorithm>

#include "HallFrame.h"
#include "engine/FactStream.h"

namespace buzznet {

namespace {

constexpr int kBoardPresses = 24;
constexpr std::size_t kFramesTimed = 64;  // frames whose "seen" is still awaited

}  // namespace

BoardFeed::BoardFeed(const buzz::FactStream& facts, Clock clock)
    : facts_(facts), clock_(std::move(clock)) {}

void BoardFeed::onFact() {
  if (!factPending_) lastFactUs_ = clock_();
  factPending_ = true;
  dirty_ = true;
}

void BoardFeed::seen(const ClientMessage& m) {
  const auto it = factUs_.find(m.frame);
  if (it == factUs_.end()) return;
  lagMs_ = static_cast<double>(clock_() - it->second) / 1000.0;
  lagMaxMs_ = std::max(lagMaxMs_, lagMs_);
  factUs_.erase(it);  // a frame's lag counts once
}

void BoardFeed::sendIfChanged(const std::map<PhoneId, std::unique_ptr<ClientSession>>& clients) {
  if (!dirty_) return;
  dirty_ = false;
  const bool anyBoard = std::any_of(clients.begin(), clients.end(), [](const auto& entry) {
    return entry.second->open() && entry.second->role == ClientSession::Role::Board;
  });
  if (!anyBoard) {
    factPending_ = false;  // no board saw those facts
    return;
  }
  QJsonObject frame = HallFrame::board(facts_.snapshot(), ++frame_);
  // The hall reads the first presses; a long tail would only grow the frame.
  QJsonArray presses = frame.value("presses").toArray();
  while (presses.size() > kBoardPresses) presses.removeLast();
  frame.insert("presses", presses);
  // The lag is measured from the first fact the frame carries.
  if (factPending_) factUs_[frame_] = lastFactUs_;
  factPending_ = false;
  while (factUs_.size() > kFramesTimed) factUs_.erase(factUs_.begin());
  for (const auto& [id, c] : clients) {
    if (c->open() && c->role == ClientSession::Role::Board) c->send(frame);
  }
}

}  // namespace buzznet
