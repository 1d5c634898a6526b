#include "link/Link.h"

#include <chrono>
#include <thread>
#include <utility>

namespace buzz {

Link::Link(MillisClock& clock, PortOpener* opener)
    : clock_(clock),
      opener_(opener),
      idle_([](std::uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }) {}

Link::~Link() = default;

void Link::setIdle(std::function<void(std::uint32_t)> idle) {
  idle_ = std::move(idle);
}

bool Link::open(std::string_view portName, std::uint32_t baud) {
  if (opened_) return portOpen();
  opened_ = true;
  name_ = std::string(portName);
  baud_ = baud;
  lastOpenAttempt_ = clock_.nowMs();
  if (opener_ != nullptr) port_ = opener_->open(name_, baud_);
  if (port_ && port_->lost()) port_.reset();
  return portOpen();
}

bool Link::sendCommand(std::uint8_t command) {
  if (!port_) return false;
  const bool ok = port_->write(&command, 1);
  checkLost();
  return ok;
}

std::size_t Link::pendingBytes() {
  if (!opened_) return 0;
  if (!port_) {
    maybeReopen();
    if (!port_) return 0;
  }
  const std::size_t n = port_->pending();
  checkLost();
  return port_ ? n : 0;
}

bool Link::readPacket(ButtonEvent& ev) {
  std::size_t got = 0;
  return readPacket(ev, got);
}

bool Link::readPacket(ButtonEvent& ev, std::size_t& got) {
  got = 0;
  if (!port_) return false;
  Packet bytes{};
  got = port_->read(bytes.data(), bytes.size(), kReplyWaitMs);
  checkLost();
  // No framing on the wire: a short read cannot be resumed, its bytes are gone.
  if (got != bytes.size()) return false;
  ev = decodePacket(bytes);
  return true;
}

bool Link::eventsWaiting() {
  if (!events_.empty()) return true;
  return pendingBytes() != 0;
}

std::vector<ButtonEvent> Link::drainEvents() {
  // Only the packets that were waiting when the drain began (a partial one
  // counts as one): on a noisy line bytes keep coming, and chasing them would
  // hold the poll far past its period. A full buffer stops the reading too:
  // what is still on the port waits for the next poll instead of being dropped.
  const std::size_t waiting = pendingBytes();
  std::size_t packets = (waiting + kPacketSize - 1) / kPacketSize;
  while (packets-- > 0 && !events_.full()) {
    ButtonEvent ev;
    std::size_t got = 0;
    if (!readPacket(ev, got)) {
      // Bytes were reported and none came: on Linux that is how a vanished
      // device can look, without any error. Give the port up.
      if (got == 0 && port_) dropPort();
      break;
    }
    events_.append(ev);
  }
  return events_.takeAll();
}

void Link::drainInto(std::vector<SourcedEvent>& out) {
  // Read the clock before the reads: a cut packet's read may wait 200 ms, and
  // everything this drain reads was waiting already.
  const auto consoleTicks = static_cast<std::uint32_t>(clock_.nowMs() * 10u);
  const bool mapped = mapOn_ && map_.valid();
  for (const ButtonEvent& ev : drainEvents()) {
    std::uint32_t ticks = consoleTicks;
    if (mapped) ticks = map_.toConsole(ev.time)->consoleTicks;
    out.push_back(SourcedEvent{ev, kDescriptor, ticks});
  }
}

bool Link::hasEvents() {
  // Only while nothing waits: a sample would hold up presses already here.
  if (mapOn_ && clockGate_ && events_.empty() && map_.refreshDue(clock_.nowTicks()) &&
      clockGate_() && pendingBytes() == 0) {
    (void)sampleClock();
  }
  return eventsWaiting();
}

bool Link::restart(std::uint16_t& heldMask) {
  if (!sendRestart(heldMask)) return false;
  // Between questions by definition, and a box that restarts its clock with
  // its buttons is caught here before any press of the next question.
  if (mapOn_) (void)sampleClock();
  return true;
}

std::uint32_t Link::holdTicks(std::uint32_t) {
  return mapOn_ ? kTransitTicks : 0;
}

void Link::mapClock(bool on) {
  mapOn_ = on;
  if (!on) map_.clear();
}

void Link::setClockGate(std::function<bool()> safeNow) {
  clockGate_ = std::move(safeNow);
}

bool Link::sampleClock() {
  const std::uint32_t before = clock_.nowTicks();
  std::uint32_t boxTime = 0;
  if (!readBoxTime(boxTime)) {
    map_.refreshFailed(clock_.nowTicks());
    return false;
  }
  const std::uint32_t after = clock_.nowTicks();
  // The box read its clock after the command byte reached it and before the
  // first byte of its reply left: both wire times (10 bits a byte) come off
  // the bracket. A fake line answers in no time; its bracket stays as read.
  const std::uint32_t commandTicks = baud_ == 0 ? 0 : 10u * 10'000u / baud_;
  const std::uint32_t replyTicks = baud_ == 0 ? 0 : 60u * 10'000u / baud_;
  std::uint32_t sentAt = before;
  std::uint32_t readBy = after;
  if (after - before >= commandTicks + replyTicks) {
    sentAt = before + commandTicks;
    readBy = after - replyTicks;
  }
  (void)map_.addSample(sentAt, boxTime, readBy);
  return true;
}

bool Link::waitForReply(std::uint8_t command, std::uint16_t replyType, bool keepOthers,
                        ButtonEvent& reply) {
  sendCommand(command);
  const std::uint32_t start = clock_.nowMs();
  for (;;) {
    ButtonEvent ev;
    std::size_t got = 0;
    const std::uint32_t before = clock_.nowMs();
    if (readPacket(ev, got)) {
      if (ev.type == replyType) {
        reply = ev;
        return true;
      }
      if (keepOthers) events_.append(ev);
    } else if (!port_) {
      // No port (never opened, absent, lost on the write or during a read):
      // nothing can answer, and waiting out 200 ms would freeze the console
      // twice per reset. Reopening is the poll's business (pendingBytes).
      return false;
    } else if (clock_.nowMs() == before) {
      // The open port failed the read at once (a line error nothing clears
      // during a wait): only the clock runs now, so sleep rather than spin.
      idle_(1);
    }
    // Unsigned difference: correct across the clock's wrap.
    if (static_cast<std::uint32_t>(clock_.nowMs() - start) >= kReplyWaitMs) return false;
  }
}

bool Link::sendStop() {
  ButtonEvent reply;
  if (!waitForReply(kCmdStop, MCR_EV_STOP, false, reply)) return false;
  events_.clear();
  return true;
}

bool Link::sendRestart(std::uint16_t& heldMask) {
  ButtonEvent reply;
  if (!waitForReply(kCmdRestart, MCR_EV_RESTART, true, reply)) return false;
  heldMask = reply.mask;
  return true;
}

bool Link::readBoxTime(std::uint32_t& boxTime) {
  ButtonEvent reply;
  if (!waitForReply(kCmdTime, MCR_EV_TIME, true, reply)) return false;
  boxTime = reply.time;
  return true;
}

void Link::checkLost() {
  if (port_ && port_->lost()) dropPort();
}

void Link::dropPort() {
  port_.reset();
  ++losses_;
  // The device just vanished; the first attempt to reopen it comes a second later.
  lastOpenAttempt_ = clock_.nowMs();
}

void Link::maybeReopen() {
  if (opener_ == nullptr) return;
  const std::uint32_t now = clock_.nowMs();
  if (static_cast<std::uint32_t>(now - lastOpenAttempt_) < kReopenEveryMs) return;
  lastOpenAttempt_ = now;
  port_ = opener_->open(name_, baud_);
  if (port_ && port_->lost()) port_.reset();
}

}  // namespace buzz
