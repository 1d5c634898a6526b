#include "PressResults.h"

#include <optional>

namespace buzznet {

namespace {

using buzz::PressRecord;
using Kind = PressOutcome::Kind;

std::string teamName(const buzz::GameSnapshot& now, int row) {
  if (row < 0 || row >= static_cast<int>(now.teams.size())) return {};
  return now.teams[static_cast<std::size_t>(row)].name;
}

// Ticks from a to b: the sources' own stamps when both came from one source
// (the box's clock is finer than the console's), else console ticks. Wraps at 2^32.
std::int64_t gapTicks(const PressRecord& a, const PressRecord& b) {
  const std::uint32_t diff =
      a.source == b.source ? b.ticks - a.ticks : b.consoleTicks - a.consoleTicks;
  return static_cast<std::int32_t>(diff);
}

std::optional<std::size_t> findPress(const buzz::PressOrder& order, const buzz::SourcedEvent& ev,
                                     int row) {
  const auto& presses = order.presses();
  for (std::size_t i = presses.size(); i-- > 0;) {
    const PressRecord& p = presses[i];
    if (p.source == ev.source && p.ticks == ev.event.time && p.row == row &&
        (ev.event.mask & buzz::buttonMask(p.button)) != 0)
      return i;
  }
  return std::nullopt;
}

}  // namespace

const char* outcomeWord(PressOutcome::Kind kind) {
  switch (kind) {
    case Kind::First:
      return "first";
    case Kind::Tie:
      return "tie";
    case Kind::Late:
      return "late";
    case Kind::Locked:
      return "locked";
    case Kind::FalseStart:
      return "false-start";
    case Kind::NotAllowed:
      return "not-allowed";
    case Kind::Dropped:
      break;
  }
  return "dropped";
}

void PressResults::track(std::uint64_t tag, int row) {
  Pending p;
  p.row = row;
  pending_[tag] = p;
}

void PressResults::drop(std::uint64_t tag, const std::string& reason) {
  PressOutcome o;
  o.kind = Kind::Dropped;
  o.reason = reason;
  finish(tag, o);
}

std::vector<PressOutcome> PressResults::take() {
  std::vector<PressOutcome> out;
  out.swap(done_);
  return out;
}

void PressResults::finish(std::uint64_t tag, PressOutcome outcome) {
  outcome.tag = tag;
  pending_.erase(tag);
  done_.push_back(std::move(outcome));
}

void PressResults::pullFates() {
  for (const PressFate& f : sink_.takeFates()) {
    auto it = pending_.find(f.tag);
    if (it == pending_.end()) continue;
    if (!f.released) {
      drop(f.tag, "reset");
      continue;
    }
    it->second.taken = true;
    it->second.event = f.event;
  }
}

void PressResults::onFact(const buzz::GameFact& fact, const buzz::GameSnapshot& now) {
  if (std::holds_alternative<buzz::fact::QuestionStarted>(fact)) {
    judgedKinds_.clear();
    return;
  }
  if (const auto* j = std::get_if<buzz::fact::PressJudged>(&fact)) {
    // The press this fact judges: the latest judged one of its row not seen before.
    const auto& presses = j->presses.presses();
    for (std::size_t i = presses.size(); i-- > 0;) {
      if (presses[i].judged && presses[i].row == j->row && !judgedKinds_.contains(i)) {
        judgedKinds_[i] = j->kind;
        break;
      }
    }
    pullFates();
    settleFrom(j->presses, now, false);
    return;
  }
  if (const auto* c = std::get_if<buzz::fact::PressesChanged>(&fact)) {
    pullFates();
    settleFrom(c->presses, now, false);
  }
}

void PressResults::settle(const buzz::GameSnapshot& now) {
  pullFates();
  settleFrom(now.presses, now, true);
}

void PressResults::settleFrom(const buzz::PressOrder& order, const buzz::GameSnapshot& now,
                              bool final) {
  std::vector<std::uint64_t> settled;
  for (const auto& [tag, p] : pending_) {
    if (p.taken && settleOne(tag, p, order, now, final)) settled.push_back(tag);
  }
  for (std::uint64_t tag : settled) pending_.erase(tag);
}

bool PressResults::settleOne(std::uint64_t tag, const Pending& p, const buzz::PressOrder& order,
                             const buzz::GameSnapshot& now, bool final) {
  PressOutcome o;
  o.tag = tag;
  const auto& presses = order.presses();
  const std::optional<std::size_t> at = findPress(order, p.event, p.row);
  const bool greyed = p.row < 0 || p.row >= 8 || ((now.mayAnswer >> p.row) & 1u) == 0;

  if (!at) {
    // Not in the order of a poll that has returned: the engine did not count it.
    if (!final) return false;
    o.kind = Kind::NotAllowed;
    if (greyed) {
      o.reason = "greyed";
    } else if (now.phase == buzz::Phase::Idle) {
      o.reason = "idle";
    } else {
      o.kind = Kind::Locked;  // a question runs and the team may answer: the lock-out
    }
    done_.push_back(o);
    return true;
  }

  const PressRecord& me = presses[*at];
  if (me.judged) {
    if (auto k = judgedKinds_.find(*at); k != judgedKinds_.end()) {
      if (k->second == buzz::PressKind::FalseStart) {
        o.kind = Kind::FalseStart;
      } else if (me.drawn) {
        o.kind = Kind::Tie;
        o.won = true;
        o.winner = teamName(now, me.row);
      } else {
        o.kind = Kind::First;
      }
      done_.push_back(o);
      return true;
    }
  }
  if (!me.eligible && !me.judged) {
    o.kind = Kind::NotAllowed;
    o.reason = "greyed";
    done_.push_back(o);
    return true;
  }
  // Lost to a judged press: the one of its own event (a draw), else the
  // latest judged one before it, else the first one after it.
  std::optional<std::size_t> winner;
  for (const auto& [i, kind] : judgedKinds_) {
    if (i >= presses.size() || i == *at) continue;
    if (presses[i].event == me.event) {
      winner = i;
      break;
    }
    if (i < *at || !winner) winner = i;
  }
  if (!winner) {
    if (!final) return false;
    // Judged by the engine but not announced (a box was already open).
    o.kind = Kind::NotAllowed;
    o.reason = "busy";
    done_.push_back(o);
    return true;
  }
  const PressRecord& w = presses[*winner];
  o.winner = teamName(now, w.row);
  if (w.event == me.event) {
    o.kind = Kind::Tie;
    o.won = false;
  } else {
    o.kind = Kind::Late;
    o.gapTicks = gapTicks(w, me);
  }
  done_.push_back(o);
  return true;
}

}  // namespace buzznet
