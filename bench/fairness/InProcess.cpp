#include "InProcess.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <queue>
#include <random>

#include "link/ButtonSources.h"
#include "link/Link.h"
#include "net/NetworkSource.h"
#include "support/FakeBytePort.h"
#include "support/SimPhone.h"

namespace fairness {

namespace {

using buzz::ButtonSources;
using buzz::Link;
using buzz::NetworkSource;
using buzz::SourcedEvent;
using buzz::testing::FakeClock;
using buzz::testing::FakeDevice;
using buzz::testing::FakeOpener;
using buzz::testing::SimPhone;

constexpr double kTicksPerMs = 10;
// The LAN server's bursts of pings: after a join, when a question opens.
constexpr int kJoinBurst = 8;
constexpr int kQuestionBurst = 5;

// Events on simulation time (ms), in order; equal times in the order queued.
class Agenda {
 public:
  void at(double t, std::function<void()> fn) { q_.push({t, seq_++, std::move(fn)}); }
  bool runNext() {
    if (q_.empty()) return false;
    Item it = q_.top();
    q_.pop();
    now_ = it.t;
    it.fn();
    return true;
  }
  double now() const { return now_; }

 private:
  struct Item {
    double t;
    std::uint64_t seq;
    std::function<void()> fn;
    bool operator<(const Item& o) const { return t != o.t ? t > o.t : seq > o.seq; }
  };
  std::priority_queue<Item> q_;
  std::uint64_t seq_ = 0;
  double now_ = 0;
};

struct Phone {
  SimPhone clock;
  std::unique_ptr<WifiLink> link;
  NetworkSource::PhoneId id = 0;
  double nextPingMs = 0;
  double lastPingMs = -1e9;
  int burstLeft = 0;
};

// One press of the question being played.
struct Press {
  int who = 0;  // 0: the true first presser, 1: the second
  bool phone = false;
  int phoneIndex = -1;
  int button = 0;
  double touchMs = 0;  // true time
  double arrivalMs = -1;
  std::uint64_t pressId = 0;
};

class Simulation {
 public:
  explicit Simulation(const Schedule& s) : s_(s), rng_(s.seed) {
    sources_.setCommonClock(&clock_);
    NetworkSource::Config cfg;
    cfg.maxHoldTicks = s.maxHoldTicks;
    net_ = static_cast<NetworkSource*>(sources_.add(std::make_unique<NetworkSource>(clock_, cfg)));
    net_->onFate([this](const NetworkSource::PressFate& f) { onFate(f); });
    if (s.devices != Devices::Phones) setUpBox();
    std::uniform_real_distribution<double> offset(-5e6, 5e6);
    std::uniform_real_distribution<double> drift(-60, 60);
    for (int i = 0; i < s.phones; ++i) {
      Phone p;
      p.clock.offsetMs = offset(rng_);
      p.clock.driftPpm = drift(rng_);
      p.link = std::make_unique<WifiLink>(s.wifi, rng_());
      p.id = net_->connect();
      phones_.push_back(std::move(p));
    }
    burstDue_.assign(phones_.size(), kJoinBurst);
  }

  Outcome run() {
    std::uniform_real_distribution<double> phase(0, 10);
    agenda_.at(phase(rng_), [this] { poll(); });
    agenda_.at(phase(rng_), [this] { serverTick(); });
    agenda_.at(3000, [this] { openQuestion(); });  // the phones' clocks settle first
    while (out_.questions < s_.questions && agenda_.runNext()) {
    }
    return out_;
  }

 private:
  void setClock() {
    const auto ticks = static_cast<std::uint64_t>(std::floor(agenda_.now() * kTicksPerMs));
    // The console's clock never runs backwards, also after a wait in the
    // link moved it on.
    if (ticks > static_cast<std::uint64_t>(clock_.now) * 10 + clock_.sub) clock_.setTicks(ticks);
  }

  // The console's clock in ms: the simulation's time, or later while a wait
  // in the link has held the console up.
  double consoleNowMs() const { return (clock_.now * 10.0 + clock_.sub) / kTicksPerMs; }

  void setUpBox() {
    dev_ = std::make_shared<FakeDevice>(clock_);
    opener_ = std::make_unique<FakeOpener>(clock_, dev_);
    box_ = static_cast<Link*>(sources_.add(std::make_unique<Link>(clock_, opener_.get())));
    box_->setIdle([this](std::uint32_t ms) { clock_.advance(ms); });
    box_->open("COM1", 57600);
    box_->mapClock(true);
    box_->setClockGate([this] { return !questionOpen_; });
    dev_->onWrite = [this](std::uint8_t c) {
      // The box answers 2 ms later; a time reply carries its clock when the
      // command reached it.
      const std::uint32_t due = clock_.now + 2;
      if (c == 's') dev_->sendAt(due, buzz::testing::ev(buzz::MCR_EV_STOP, 0, 0));
      if (c == 'r') dev_->sendAt(due, buzz::testing::ev(buzz::MCR_EV_RESTART, 0, 0));
      if (c == 't') {
        const double t = clock_.nowTicks() + 2;  // the command's byte on the wire
        dev_->sendAt(due, buzz::testing::ev(buzz::MCR_EV_TIME, 0, boxTicks(t)));
      }
    };
  }

  // The box's clock: 300 ppm fast, an arbitrary start, wrapping at 2^32.
  std::uint32_t boxTicks(double consoleTicks) const {
    return static_cast<std::uint32_t>(
        static_cast<std::uint64_t>(3'000'000'000.0 + consoleTicks * (1 + 300e-6)));
  }

  void serverTick() {
    setClock();
    sendDuePings();
    agenda_.at(agenda_.now() + 5, [this] { serverTick(); });
  }

  // Whether phone i is due a ping now, at the LAN server's pace: a burst
  // 40 ms apart when it joins (8) and when a question opens (5), then one
  // every 100 ms while the question runs and every 250 ms between; after a
  // press, the other phones at once unless pinged in the last 50 ms.
  bool pingDue(std::size_t i) {
    Phone& p = phones_[i];
    const double now = consoleNowMs();
    if (burstDue_[i] > 0) {
      p.burstLeft = std::max(p.burstLeft, burstDue_[i]);
      burstDue_[i] = 0;
      p.nextPingMs = now;
    }
    if (now < p.nextPingMs) return false;
    p.lastPingMs = now;
    p.nextPingMs = now + (p.burstLeft > 0 ? 40 : questionOpen_ ? 100 : 250);
    if (p.burstLeft > 0) --p.burstLeft;
    return true;
  }

  void sendDuePings() {
    for (std::size_t i = 0; i < phones_.size(); ++i) {
      Phone& p = phones_[i];
      if (!pingDue(i)) continue;
      const std::uint32_t sent = clock_.nowTicks();
      const double atPhone = p.link->down(consoleNowMs());
      agenda_.at(atPhone, [this, i, sent] {
        // The page answers in its message handler, a moment after the radio.
        Phone& p = phones_[i];
        std::uniform_real_distribution<double> js(0.05, 0.8);
        const double t = agenda_.now() + js(rng_);
        const double reading = p.clock.readingAt(t * kTicksPerMs);
        const double back = p.link->up(t);
        agenda_.at(back, [this, i, sent, reading] {
          setClock();
          net_->clockSample(phones_[i].id, sent, reading, clock_.nowTicks());
        });
      });
    }
  }

  void openQuestion() {
    setClock();
    questionOpen_ = true;
    decided_ = false;
    openTicks_ = clock_.nowTicks();
    burstDue_.assign(phones_.size(), kQuestionBurst);
    presses_.clear();
    std::uniform_real_distribution<double> when(300, 1300);
    const double first = agenda_.now() + when(rng_);
    // Two teams, two buttons; the devices by the schedule.
    std::uniform_int_distribution<int> pick(0, static_cast<int>(phones_.size()) - 1);
    const int pa = pick(rng_);
    int pb = pick(rng_);
    while (pb == pa) pb = pick(rng_);
    for (int who = 0; who < 2; ++who) {
      Press p;
      p.who = who;
      p.button = who == 0 ? 3 : 5;
      p.touchMs = first + (who == 0 ? 0 : s_.gapMs);
      switch (s_.devices) {
        case Devices::Phones:
          p.phone = true;
          break;
        case Devices::Box:
          p.phone = false;
          break;
        case Devices::Mixed:
          p.phone = (who == 0) == (out_.questions % 2 == 0);
          break;
      }
      p.phoneIndex = who == 0 ? pa : pb;
      presses_.push_back(p);
    }
    for (std::size_t k = 0; k < presses_.size(); ++k) {
      agenda_.at(presses_[k].touchMs, [this, k] { touch(k); });
    }
    agenda_.at(agenda_.now() + 5000, [this, q = out_.questions] {
      if (out_.questions == q && !decided_) endQuestion();
    });
  }

  void touch(std::size_t k) {
    Press& p = presses_[k];
    if (!p.phone) {
      // The box stamps the press at once; the report reaches the port after
      // the wire and the USB adapter.
      const std::uint32_t stamp = boxTicks(p.touchMs * kTicksPerMs);
      std::uniform_real_distribution<double> transit(1, 4);
      const double at = agenda_.now() + transit(rng_);
      const std::uint16_t mask = buzz::buttonMask(p.button);
      agenda_.at(at, [this, stamp, mask] {
        setClock();
        dev_->send(buzz::testing::ev(0, mask, stamp));
      });
      return;
    }
    Phone& ph = phones_[static_cast<std::size_t>(p.phoneIndex)];
    const double reading = ph.clock.readingAt(p.touchMs * kTicksPerMs);
    std::uniform_real_distribution<double> js(0.05, 0.5);
    const double arrives = ph.link->up(agenda_.now() + js(rng_));
    agenda_.at(arrives, [this, k, reading, id = ph.id, button = p.button, q = out_.questions] {
      setClock();
      // A press that comes after its question ended still reaches the
      // console, which drops it with the next reset.
      const std::uint64_t pressId = net_->press(id, button, reading);
      const double now = consoleNowMs();
      for (Phone& other : phones_) {
        if (other.id != id)
          other.nextPingMs = std::min(other.nextPingMs, std::max(now, other.lastPingMs + 50));
      }
      sendDuePings();
      if (q != out_.questions) return;
      Press& p = presses_[k];
      p.arrivalMs = agenda_.now();
      p.pressId = pressId;
    });
  }

  void onFate(const NetworkSource::PressFate& f) {
    for (Press& p : presses_) {
      if (p.pressId != f.press) continue;
      const double released = consoleNowMs();
      Phone& ph = phones_[static_cast<std::size_t>(p.phoneIndex)];
      const double told = ph.link->down(released);
      out_.toldMs.push_back(told - p.touchMs);
      out_.toldAfterArrivalMs.push_back(told - p.arrivalMs);
      out_.heldMs.push_back(released - p.arrivalMs);
      out_.errorMs.push_back(f.errorTicks / kTicksPerMs);
      const double trueTicks = p.touchMs * kTicksPerMs;
      const double miss =
          static_cast<std::int32_t>(f.touchTicks - static_cast<std::uint32_t>(trueTicks));
      if (std::fabs(miss) > f.errorTicks + 1.0) ++out_.outsideBound;
    }
  }

  void poll() {
    setClock();
    if (sources_.eventsWaiting()) {
      for (const SourcedEvent& e : sources_.drainEvents()) {
        // On the common clock: presses from before the question are not its.
        if (static_cast<std::int32_t>(e.consoleTicks - openTicks_) >= 0) decide(e.event.mask);
      }
    }
    agenda_.at(agenda_.now() + 10, [this] { poll(); });
  }

  void decide(std::uint16_t mask) {
    if (!questionOpen_ || decided_) return;
    const bool a = (mask & buzz::buttonMask(presses_[0].button)) != 0;
    const bool b = (mask & buzz::buttonMask(presses_[1].button)) != 0;
    if (!a && !b) return;
    decided_ = true;
    int winner = a ? 0 : 1;
    if (a && b) {
      ++out_.drawn;
      std::uniform_int_distribution<int> coin(0, 1);
      winner = coin(rng_);
    }
    ++out_.decided;
    if (winner == 0) ++out_.firstWon;
    agenda_.at(agenda_.now() + 300, [this] { endQuestion(); });
  }

  void endQuestion() {
    setClock();
    if (presses_.size() == 2 && presses_[0].phone && presses_[1].phone) {
      // First to arrive wins, for the same presses: a press still on its way
      // at the end came last.
      const double a = presses_[0].arrivalMs < 0 ? HUGE_VAL : presses_[0].arrivalMs;
      const double b = presses_[1].arrivalMs < 0 ? HUGE_VAL : presses_[1].arrivalMs;
      if (a < b) ++out_.firstArrivedFirst;
    }
    ++out_.questions;
    questionOpen_ = false;
    // The engine's reset: drop what came after, stop and restart every source.
    if (sources_.eventsWaiting()) (void)sources_.drainEvents();
    (void)sources_.sendStop();
    std::uint16_t held = 0;
    (void)sources_.sendRestart(held);
    std::uniform_real_distribution<double> idle(1000, 2000);
    agenda_.at(agenda_.now() + idle(rng_), [this] { openQuestion(); });
  }

  const Schedule& s_;
  std::mt19937_64 rng_;
  Agenda agenda_;
  FakeClock clock_{0};
  ButtonSources sources_;
  NetworkSource* net_ = nullptr;
  Link* box_ = nullptr;
  std::shared_ptr<FakeDevice> dev_;
  std::unique_ptr<FakeOpener> opener_;
  std::vector<Phone> phones_;
  std::vector<Press> presses_;
  bool questionOpen_ = false;
  bool decided_ = false;
  std::vector<int> burstDue_;  // a burst of this many pings is due
  std::uint32_t openTicks_ = 0;
  Outcome out_;
};

}  // namespace

Outcome runInProcess(const Schedule& s) {
  Simulation sim(s);
  return sim.run();
}

}  // namespace fairness
