#include "link/ButtonSources.h"

#include <cstddef>
#include <utility>

namespace buzz {

namespace {

// a comes before b on a clock that wraps at 2^32: the forward distance from a
// to b is less than half the circle. Exactly half the circle apart neither
// comes first (a signed difference would say each does, and a merge of two
// such heads would break its own order). Events of one poll lie milliseconds
// apart, never near half of 2^32 ticks (about 5 days).
bool earlier(std::uint32_t a, std::uint32_t b) {
  return a != b && b - a < 0x80000000u;
}

}  // namespace

ButtonSource* ButtonSources::add(std::unique_ptr<ButtonSource> source) {
  if (!source) return nullptr;
  sources_.push_back(std::move(source));
  return sources_.back().get();
}

void ButtonSources::setCommonClock(MillisClock* clock) {
  clock_ = clock;
}

bool ButtonSources::eventsWaiting() {
  for (const auto& s : sources_) {
    if (s->hasEvents()) return true;
  }
  if (held_.empty()) return false;
  return clock_ == nullptr || !earlier(horizon(), held_.front().event.consoleTicks);
}

std::uint32_t ButtonSources::horizon() {
  const std::uint32_t now = clock_->nowTicks();
  std::uint32_t hold = 0;
  for (const auto& s : sources_) {
    const std::uint32_t h = s->holdTicks(now);
    if (h > hold) hold = h;
  }
  return now - hold;
}

std::vector<SourcedEvent> ButtonSources::drainEvents() {
  if (clock_ == nullptr) {
    // Held events first: the common clock was just turned off.
    for (Held& h : drainAll()) held_.push_back(h);
    return handOut(held_.begin(), held_.end());
  }
  for (Held& h : drainAll()) {
    h.event.event.time = h.event.consoleTicks;
    // After every held event that is not later: equal ticks keep drain order.
    auto at = held_.end();
    while (at != held_.begin() && earlier(h.event.consoleTicks, (at - 1)->event.consoleTicks)) --at;
    held_.insert(at, h);
  }
  const std::uint32_t until = horizon();
  std::size_t due = 0;
  while (due < held_.size() && !earlier(until, held_[due].event.consoleTicks)) ++due;
  return handOut(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(due));
}

std::vector<SourcedEvent> ButtonSources::handOut(std::vector<Held>::iterator from,
                                                 std::vector<Held>::iterator to) {
  std::vector<SourcedEvent> out;
  out.reserve(static_cast<std::size_t>(to - from));
  for (auto it = from; it != to; ++it) out.push_back(it->event);
  // Erased before the sources hear of it: what they do then sees a consistent list.
  std::vector<Held> gone(from, to);
  held_.erase(from, to);
  for (const Held& h : gone) sources_[h.source]->taken(h.event);
  return out;
}

std::vector<ButtonSources::Held> ButtonSources::drainAll() {
  std::vector<Held> out;
  // Before the common clock replaces event.time: the source's own stamp.
  auto keepStamps = [](std::vector<SourcedEvent>& batch) {
    for (SourcedEvent& e : batch) e.stamp = e.event.time;
  };
  if (sources_.size() == 1) {
    scratch_.resize(1);
    scratch_[0].clear();
    sources_.front()->drainInto(scratch_[0]);
    keepStamps(scratch_[0]);
    for (const SourcedEvent& e : scratch_[0]) out.push_back({e, 0});
    return out;
  }
  scratch_.resize(sources_.size());
  std::size_t total = 0;
  for (std::size_t i = 0; i < sources_.size(); ++i) {
    scratch_[i].clear();
    sources_[i]->drainInto(scratch_[i]);
    keepStamps(scratch_[i]);
    total += scratch_[i].size();
  }
  out.reserve(total);
  // A merge of the heads, not a sort: each source's batch stays in the order
  // it was handed out even when its stamps disagree (a box clock that jumped).
  std::vector<std::size_t> next(sources_.size(), 0);
  while (out.size() < total) {
    std::size_t pick = sources_.size();
    for (std::size_t i = 0; i < sources_.size(); ++i) {
      if (next[i] == scratch_[i].size()) continue;
      // Strictly earlier only: on equal ticks the source added first wins.
      if (pick == sources_.size() ||
          earlier(scratch_[i][next[i]].consoleTicks, scratch_[pick][next[pick]].consoleTicks)) {
        pick = i;
      }
    }
    out.push_back({scratch_[pick][next[pick]++], pick});
  }
  return out;
}

bool ButtonSources::sendStop() {
  // Every source hears the stop, also after one of them failed: each must
  // drop what it holds before the next question. So do the held events.
  std::vector<Held> dropped;
  dropped.swap(held_);
  for (const Held& h : dropped) sources_[h.source]->lost(h.event);
  bool all = true;
  for (const auto& s : sources_) all = s->stop() && all;
  return all;
}

bool ButtonSources::sendRestart(std::uint16_t& heldMask) {
  bool all = true;
  std::uint16_t held = 0;
  for (const auto& s : sources_) {
    std::uint16_t mine = 0;  // a source with no buttons to report leaves it 0
    all = s->restart(mine) && all;
    held = static_cast<std::uint16_t>(held | mine);
  }
  // Like a single link: the caller's mask changes only on success.
  if (all) heldMask = held;
  return all;
}

}  // namespace buzz
