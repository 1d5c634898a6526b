// The phones' button source: its hold, its order, its ties, its fates; and the
// engine's lock-out on corrected times with phones in a whole console.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "net/NetworkSource.h"
#include "support/EngineRig.h"
#include "support/FakeClock.h"
#include "support/SimPhone.h"

namespace buzz::testing {
namespace {

using Fate = NetworkSource::PressFate;
using V = buzz::Verdict;

// A network source on a fake clock, with phones whose clocks the test knows,
// driven in console ticks (0.1 ms).
class Net : public ::testing::Test {
 protected:
  explicit Net(NetworkSource::Config cfg = NetworkSource::Config()) : src(clock, cfg) {
    clock.setTicks(now);
    src.onFate([this](const Fate& f) { fates.push_back(f); });
  }

  void at(std::uint64_t ticks) {
    now = ticks;
    clock.setTicks(now);
  }
  // A phone whose clock reads offsetMs ahead, synced by three exchanges with
  // a round trip of rtt ticks: its error bound comes to about rtt / 2 + 1.
  NetworkSource::PhoneId phone(double offsetMs, std::uint64_t rtt = 2) {
    const NetworkSource::PhoneId id = src.connect();
    phones[id] = SimPhone{offsetMs, 0};
    rtts[id] = rtt;
    for (int i = 0; i < 3; ++i) hear(id);
    return id;
  }
  // One exchange that ends now: the phone is heard up to about now.
  void hear(NetworkSource::PhoneId id) {
    const std::uint64_t end = now;
    const double reading = phones[id].readingAt(static_cast<double>(end - rtts[id] / 2));
    at(end);
    src.clockSample(id, static_cast<std::uint32_t>(end - rtts[id]), reading,
                    static_cast<std::uint32_t>(end));
  }
  // The phone touched at true tick `touch`; its press arrives now.
  std::uint64_t press(NetworkSource::PhoneId id, int button, std::uint64_t touch) {
    return src.press(id, button, phones[id].readingAt(static_cast<double>(touch)));
  }
  std::vector<SourcedEvent> drain() {
    std::vector<SourcedEvent> out;
    if (src.hasEvents()) src.drainInto(out);
    return out;
  }

  FakeClock clock{0};
  std::uint64_t now = 100'000;
  NetworkSource src;
  std::map<NetworkSource::PhoneId, SimPhone> phones;
  std::map<NetworkSource::PhoneId, std::uint64_t> rtts;
  std::vector<Fate> fates;
};

// Corrected within the bound, allowing one tick for the whole-tick result.
void expectNear(std::uint32_t ticks, std::uint64_t truth, std::uint32_t bound) {
  EXPECT_LE(std::abs(static_cast<std::int32_t>(ticks - static_cast<std::uint32_t>(truth))),
            static_cast<std::int32_t>(bound) + 1)
      << ticks << " for " << truth;
}

TEST_F(Net, PressesLeaveInCorrectedOrderOnTheConsolesClock) {
  const auto a = phone(5'000'000.0);
  const auto b = phone(-300.0);
  at(102'000);
  const std::uint64_t pa = press(a, 3, 101'000);  // 100 ms on the way
  EXPECT_TRUE(drain().empty());                   // b might have pressed earlier
  at(102'500);
  const std::uint64_t pb = press(b, 5, 100'800);  // earlier, but 170 ms on the way
  // b's press leaves: a's press message showed a was past it. a's waits for b.
  auto out = drain();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].event.mask, buttonMask(5));
  EXPECT_EQ(out[0].event.type, NetworkSource::kEventType);
  EXPECT_EQ(out[0].source, NetworkSource::kDescriptor);
  EXPECT_EQ(out[0].event.time, out[0].consoleTicks);
  expectNear(out[0].consoleTicks, 100'800, fates.at(0).errorTicks);
  at(102'510);
  hear(b);
  out = drain();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].event.mask, buttonMask(3));
  expectNear(out[0].event.time, 101'000, fates.at(1).errorTicks);

  ASSERT_EQ(fates.size(), 2u);
  EXPECT_EQ(fates[0].press, pb);
  EXPECT_EQ(fates[1].press, pa);
  const Fate& f = fates[1];
  EXPECT_EQ(f.phone, a);
  EXPECT_EQ(f.button, 3);
  EXPECT_EQ(f.arrivalTicks, 102'000u);
  EXPECT_EQ(f.releasedTicks, 102'510u);
  EXPECT_TRUE(f.synced);
  EXPECT_EQ(f.outcome, Fate::Outcome::Released);
  EXPECT_EQ(f.eventTicks, f.touchTicks);
  EXPECT_EQ(f.eventMask, buttonMask(3));
  EXPECT_EQ(f.simultaneous, 0);
  EXPECT_LE(f.errorTicks, 3u);
}

// Two phones touch `gap` ticks apart; with their round trips the error bounds
// come to about rtt / 2 + 1 each. Within the sum of both they are one event.
struct TieCase {
  const char* name;
  std::uint64_t rttA, rttB;
  std::uint64_t gap;
  bool oneEvent;
  friend void PrintTo(const TieCase& c, std::ostream* os) { *os << c.name; }
};

class NetTie : public Net, public ::testing::WithParamInterface<TieCase> {};

TEST_P(NetTie, PressesWithinBothBoundsAreOneEvent) {
  const TieCase& c = GetParam();
  const auto a = phone(10.0, c.rttA);
  const auto b = phone(-7.0, c.rttB);
  const auto idle = phone(1.0);
  at(101'000);
  press(a, 1, 100'500);
  at(101'100);
  press(b, 2, 100'500 + c.gap);
  at(101'200);
  hear(idle);
  hear(a);
  hear(b);
  const auto out = drain();
  ASSERT_EQ(fates.size(), 2u);
  const std::uint32_t combined = fates[0].errorTicks + fates[1].errorTicks;
  // The rule as the fates state it, and the case's own expectation.
  const std::uint32_t apart = fates[1].touchTicks - fates[0].touchTicks;
  EXPECT_EQ(apart <= combined, c.oneEvent) << apart << " apart, bounds " << combined;
  if (c.oneEvent) {
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].event.mask, buttonMask(1) | buttonMask(2));
    EXPECT_EQ(fates[0].simultaneous, 1);
    EXPECT_EQ(fates[1].eventTicks, fates[0].touchTicks);  // the earlier one's time
  } else {
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].event.mask, buttonMask(1));
    EXPECT_EQ(out[1].event.mask, buttonMask(2));
    EXPECT_EQ(fates[1].simultaneous, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Bounds, NetTie,
                         ::testing::Values(TieCase{"SameMoment", 20, 20, 0, true},
                                           TieCase{"WithinBothBounds", 20, 20, 15, true},
                                           TieCase{"BeyondBothBounds", 20, 20, 30, false},
                                           TieCase{"OneWideBoundCovers", 2, 40, 20, true},
                                           TieCase{"OneWideBoundFallsShort", 2, 40, 30, false},
                                           TieCase{"TightBoundsTellATenthApart", 2, 2, 8, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A phone on another transport hands its presses out with its own
// descriptor (the relay's phones are marked in the press order).
constexpr SourceDescriptor kFarPhone{"phone", "(онлайн)", true};

TEST_F(Net, TiedPressesOfTwoDescriptorsLeaveAsOneEventEach) {
  const auto near = phone(10.0, 20);
  const auto far = phone(-7.0, 20);
  const auto alsoFar = phone(3.0, 20);
  at(101'000);
  press(near, 1, 100'500);
  src.press(far, 2, phones[far].readingAt(100'505.0), static_cast<std::uint32_t>(now), kFarPhone);
  // The same team's button from a second phone: the team is in the tie once.
  src.press(alsoFar, 1, phones[alsoFar].readingAt(100'502.0), static_cast<std::uint32_t>(now),
            kFarPhone);
  at(101'200);
  for (const auto id : {near, far, alsoFar}) hear(id);
  const auto out = drain();
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].source, NetworkSource::kDescriptor);
  EXPECT_EQ(out[0].event.mask, buttonMask(1));
  EXPECT_EQ(out[1].source, kFarPhone);
  EXPECT_EQ(out[1].event.mask, buttonMask(2));
  EXPECT_EQ(out[0].consoleTicks, out[1].consoleTicks);
  EXPECT_EQ(out[0].event.time, out[1].event.time);
  ASSERT_EQ(fates.size(), 3u);
  for (const Fate& f : fates) {
    EXPECT_EQ(f.simultaneous, 2);
    EXPECT_EQ(f.source, f.button == 2 ? kFarPhone : NetworkSource::kDescriptor) << f.button;
    EXPECT_EQ(f.eventMask, buttonMask(f.button));
  }
}

TEST(NetMarks, TheEngineDrawsAmongTiedPressesOfTwoDescriptors) {
  Rig rig(GameType::MultiBrain);
  rig.team(0, "A", 1);
  rig.team(1, "B", 2);
  auto* net = static_cast<NetworkSource*>(
      rig.console.addSource(std::make_unique<NetworkSource>(rig.clock)));
  // No clock sync: each press is taken at its arrival, both at one tick.
  const auto near = net->connect();
  const auto far = net->connect();
  rig.engine.OnStart();
  rig.engine.OnRestart();
  rig.run(50);
  rig.page.verdicts = {V::Cancel};
  net->press(near, 1, 1.0);
  net->press(far, 2, 1.0, rig.clock.nowTicks(), kFarPhone);
  rig.run(200);
  const auto& presses = rig.engine.presses().presses();
  ASSERT_EQ(presses.size(), 2u);
  EXPECT_EQ(presses[0].event, presses[1].event);
  const PressRecord& judged = presses[0].judged ? presses[0] : presses[1];
  EXPECT_TRUE(judged.judged);
  EXPECT_TRUE(judged.drawn);
  for (const PressRecord& p : presses)
    EXPECT_EQ(p.source, p.row == 1 ? kFarPhone : NetworkSource::kDescriptor) << p.row;
}

TEST_F(Net, APressWaitsUntilEveryOtherPhoneIsHeardPastIt) {
  const auto a = phone(0.0);
  const auto b = phone(0.0);
  const auto c = phone(0.0);
  at(101'000);
  press(a, 1, 100'900);
  hear(b);
  EXPECT_FALSE(src.hasEvents());  // c not yet
  at(101'050);
  hear(c);
  EXPECT_EQ(drain().size(), 1u);
  // Alone, a phone's press leaves at once.
  NetworkSource alone(clock);
  const auto only = alone.connect();
  EXPECT_NE(alone.press(only, 1, 5.0), 0u);  // not synced: taken at its arrival
  EXPECT_TRUE(alone.hasEvents());
}

// A phone that is not heard from is waited for until maxHold after the press
// arrived, never longer, and never beyond 150 ms whatever the configuration.
class NetHold : public Net, public ::testing::WithParamInterface<std::uint32_t> {
 protected:
  static NetworkSource::Config config() {
    NetworkSource::Config c;
    c.maxHoldTicks = GetParam();
    return c;
  }
  NetHold() : Net(config()) {}
};

TEST_P(NetHold, ASilentPhoneIsWaitedForNoLongerThanTheHold) {
  const std::uint32_t hold = std::min<std::uint32_t>(GetParam(), NetworkSource::kHoldCapTicks);
  const auto a = phone(0.0);
  (void)phone(0.0);  // silent from now on
  at(101'000);
  press(a, 1, 100'700);
  at(101'000 + hold - 1);
  EXPECT_FALSE(src.hasEvents());
  EXPECT_LE(src.holdTicks(clock.nowTicks()), hold + 300);
  at(101'000 + hold);
  ASSERT_EQ(drain().size(), 1u);
  EXPECT_EQ(fates.at(0).releasedTicks - fates.at(0).arrivalTicks, hold);
}

INSTANTIATE_TEST_SUITE_P(Holds, NetHold, ::testing::Values(400u, 1500u, 3000u));

TEST_F(Net, APhoneThatGoesAwayIsWaitedForNoMoreAndItsPressStillCounts) {
  const auto a = phone(0.0);
  const auto b = phone(0.0);
  const auto c = phone(0.0);
  at(101'000);
  press(b, 2, 100'800);
  press(a, 1, 100'900);
  EXPECT_FALSE(src.hasEvents());  // both wait for c, a also for b
  src.disconnect(b);
  EXPECT_FALSE(src.hasEvents());
  src.disconnect(c);
  const auto out = drain();
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].event.mask, buttonMask(2));  // b's press, though b is gone
  EXPECT_EQ(out[1].event.mask, buttonMask(1));
  EXPECT_FALSE(src.connected(b));
  EXPECT_EQ(src.press(b, 2, 1.0), 0u);  // nothing more from it
}

TEST_F(Net, APhoneWithoutClockIsTakenAtArrivalAndNotWaitedFor) {
  const auto a = phone(0.0);
  const auto fresh = src.connect();  // never answered a ping
  at(101'000);
  press(a, 1, 100'900);
  src.press(fresh, 2, 123.0);
  EXPECT_EQ(drain().size(), 1u);  // a's press did not wait for the fresh phone
  at(101'010);
  hear(a);  // a might still have pressed before the fresh phone's arrival
  EXPECT_EQ(drain().size(), 1u);
  ASSERT_EQ(fates.size(), 2u);
  EXPECT_TRUE(fates[0].synced);
  EXPECT_FALSE(fates[1].synced);
  EXPECT_EQ(fates[1].touchTicks, 101'000u);
  EXPECT_EQ(fates[1].errorTicks, 0u);
}

// What a phone claims is kept between its arrival and a second before it.
TEST_F(Net, ClaimsOutsideTheTimeOnTheWayAreClamped) {
  const auto a = phone(0.0);
  at(200'000);
  press(a, 1, 200'500);  // "touched" after its message came
  press(a, 2, 120'000);  // "touched" 8 s before
  drain();
  ASSERT_EQ(fates.size(), 2u);
  EXPECT_EQ(fates[1].touchTicks, 200'000u);
  EXPECT_EQ(fates[0].touchTicks, 200'000u - NetworkSource::Config().maxPressAgeTicks);
}

TEST_F(Net, AStopDropsWhatIsHeldAndTellsSo) {
  const auto a = phone(0.0);
  (void)phone(0.0);
  at(101'000);
  const std::uint64_t p = press(a, 4, 100'900);
  EXPECT_EQ(src.held(), 1u);
  EXPECT_TRUE(src.stop());
  EXPECT_EQ(src.held(), 0u);
  at(120'000);
  EXPECT_TRUE(drain().empty());
  ASSERT_EQ(fates.size(), 1u);
  EXPECT_EQ(fates[0].press, p);
  EXPECT_EQ(fates[0].outcome, Fate::Outcome::Dropped);
  EXPECT_EQ(fates[0].releasedTicks, 101'000u);
  std::uint16_t held = 0x00F0;
  EXPECT_TRUE(src.restart(held));
  EXPECT_EQ(held, 0x00F0);
}

TEST_F(Net, PressesOfUnknownPhonesAndButtonsAreRefused) {
  const auto a = phone(0.0);
  EXPECT_EQ(src.press(a + 100, 1, 0.0), 0u);
  EXPECT_EQ(src.press(a, 0, 0.0), 0u);
  EXPECT_EQ(src.press(a, 13, 0.0), 0u);
  EXPECT_EQ(src.held(), 0u);
  EXPECT_EQ(src.clockSample(a + 100, 0, 0.0, 0), ClockSync::Pong::Unknown);
}

// holdTicks: the other sources wait back to the earliest moment a phone may
// still be heard about, and for the earliest press held.
TEST_F(Net, TheHoldReachesBackToWhatMayStillCome) {
  const auto a = phone(0.0);
  const auto b = phone(0.0);
  at(101'000);
  hear(a);
  hear(b);
  EXPECT_LE(src.holdTicks(clock.nowTicks()), 5u);
  at(101'400);
  EXPECT_NEAR(src.holdTicks(clock.nowTicks()), 400, 5);  // neither heard since
  at(110'000);
  EXPECT_EQ(src.holdTicks(clock.nowTicks()), NetworkSource::Config().maxHoldTicks);
  hear(a);
  hear(b);
  press(a, 1, 109'000);  // came late: the others wait for it
  EXPECT_NEAR(src.holdTicks(clock.nowTicks()), 1000, 2);
}

// The server hands over the exchanges it timed and the moment each press
// came; the source works from those, not from its clock.
TEST_F(Net, TheServersTimesAreTaken) {
  const auto a = src.connect();
  const SimPhone pa{250.0, 0};
  EXPECT_EQ(src.clockSample(a + 9, 99'990, 1.0, 100'000), ClockSync::Pong::Unknown);
  for (std::uint32_t t = 99'000; t <= 100'000; t += 500) {
    EXPECT_EQ(src.clockSample(a, t - 4, pa.readingAt(t - 2), t), ClockSync::Pong::Sample);
  }
  EXPECT_LE(*src.sync(a)->errorTicks(), 4u);
  at(101'000);
  src.press(a, 1, pa.readingAt(100'400), 100'600);  // taken 40 ms ago, handed over now
  src.press(a, 2, pa.readingAt(100'900), 105'000);  // a stamp from the future: now
  drain();
  ASSERT_EQ(fates.size(), 2u);
  EXPECT_EQ(fates[0].arrivalTicks, 100'600u);
  expectNear(fates[0].touchTicks, 100'400, fates[0].errorTicks);
  EXPECT_EQ(fates[1].arrivalTicks, 101'000u);
}

// ---------------------------------------------------------------------------
// Phones far away: each phone on a path of its own (a least delay each way
// and jitter above it, messages of one way in order), the server pinging
// every phone every 100 ms, in steps of 1 ms.

struct Path {
  double oneWayMs = 2;
  double jitterMs = 1;
};

class PathNet {
 public:
  explicit PathNet(std::vector<Path> paths, std::uint64_t seed = 1,
                   NetworkSource::Config cfg = NetworkSource::Config())
      : src_(clock_, cfg), rng_(seed) {
    src_.onFate([this](const Fate& f) { fates.push_back(f); });
    for (std::size_t i = 0; i < paths.size(); ++i) {
      Phone p;
      p.id = src_.connect();
      p.clock = SimPhone{1000.0 * static_cast<double>(i + 1) - 333.3, 30.0 - 20.0 * double(i)};
      p.path = paths[i];
      phones_.push_back(p);
    }
  }

  // Runs until `until` (ticks), pinging and delivering; drains every ms.
  void runTo(std::int64_t until) {
    for (; now_ <= until; now_ += 10) {
      if (now_ % 1000 == 0) {
        for (std::size_t i = 0; i < phones_.size(); ++i) ping(i);
      }
      while (!due_.empty() && due_.begin()->first <= now_) {
        auto node = due_.extract(due_.begin());
        clock_.setTicks(static_cast<std::uint64_t>(node.key()));
        node.mapped()();
      }
      clock_.setTicks(static_cast<std::uint64_t>(now_));
      if (src_.hasEvents()) {
        std::vector<SourcedEvent> out;
        src_.drainInto(out);
        events.insert(events.end(), out.begin(), out.end());
      }
    }
  }
  // Phone i touches button i + 1 at true tick t (ahead of now); returns the
  // tick its press reaches the server.
  std::int64_t touch(std::size_t i, std::int64_t t) {
    const std::int64_t at = up(i, t);
    const double reading = phones_[i].clock.readingAt(static_cast<double>(t));
    due_.emplace(
        at, [this, i, reading] { src_.press(phones_[i].id, static_cast<int>(i) + 1, reading); });
    return at;
  }
  NetworkSource& source() { return src_; }
  NetworkSource::PhoneId id(std::size_t i) const { return phones_[i].id; }
  std::int64_t now() const { return now_; }

  std::vector<SourcedEvent> events;
  std::vector<Fate> fates;

 private:
  struct Phone {
    NetworkSource::PhoneId id = 0;
    SimPhone clock;
    Path path;
    std::int64_t lastUp = 0, lastDown = 0;  // arrival of the last message each way
  };
  std::int64_t delay(const Path& p) {
    std::uniform_real_distribution<double> j(0, p.jitterMs * 10);
    return static_cast<std::int64_t>(p.oneWayMs * 10 + j(rng_));
  }
  std::int64_t up(std::size_t i, std::int64_t t) {
    Phone& p = phones_[i];
    p.lastUp = std::max(t + delay(p.path), p.lastUp);
    return p.lastUp;
  }
  void ping(std::size_t i) {
    Phone& p = phones_[i];
    const std::int64_t sent = now_;
    p.lastDown = std::max(now_ + delay(p.path), p.lastDown);
    const std::int64_t atPhone = p.lastDown;
    // The phone answers when the ping reaches it; the answer queues behind
    // what it sent before.
    due_.emplace(atPhone, [this, i, sent, atPhone] {
      const double reading = phones_[i].clock.readingAt(static_cast<double>(atPhone));
      due_.emplace(up(i, atPhone), [this, i, sent, reading] {
        src_.clockSample(phones_[i].id, static_cast<std::uint32_t>(sent), reading,
                         clock_.nowTicks());
      });
    });
  }

  FakeClock clock_{0};
  NetworkSource src_;
  std::mt19937 rng_;
  std::vector<Phone> phones_;
  std::int64_t now_ = 10'000;
  std::multimap<std::int64_t, std::function<void()>> due_;
};

// The hold a press gets follows the phones joined: the hall's 120 ms while
// every phone is near, the slowest other phone's 95th percentile of delay up
// plus its error bound when one is far, never more than 500 ms.
struct HoldCase {
  const char* name;
  std::vector<Path> paths;
  std::uint32_t minHoldMs, maxHoldMs;
  bool slowAnswersCount = false;  // pongs over 500 ms still sample the clock
  friend void PrintTo(const HoldCase& c, std::ostream* os) { *os << c.name; }
};

class NetPaths : public ::testing::TestWithParam<HoldCase> {};

TEST_P(NetPaths, TheHoldFollowsTheSlowestPhone) {
  const HoldCase& c = GetParam();
  NetworkSource::Config cfg;
  if (c.slowAnswersCount) cfg.sync.maxRoundTripTicks = 20'000;
  PathNet net(c.paths, 3, cfg);
  net.runTo(200'000);  // 19 s of pings
  const std::uint32_t hold = net.source().longestHoldTicks();
  EXPECT_GE(hold, c.minHoldMs * 10);
  EXPECT_LE(hold, c.maxHoldMs * 10);
  // A press of the nearest phone waits that long for a silent slow one.
  const std::int64_t arrives = net.touch(0, net.now() + 10);
  net.runTo(arrives + 15);
  EXPECT_EQ(net.source().held(), 1u);
  net.runTo(arrives + hold + 20);
  ASSERT_EQ(net.fates.size(), 1u);
  EXPECT_LE(net.fates[0].releasedTicks - net.fates[0].arrivalTicks, hold + 10);
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, NetPaths,
    ::testing::Values(HoldCase{"Hall", {{1.5, 3}, {1.5, 3}, {2, 5}}, 120, 120},
                      HoldCase{"HallAndRtt40", {{1.5, 3}, {20, 10}}, 120, 120},
                      HoldCase{"HallAndRtt120", {{1.5, 3}, {60, 20}}, 120, 120},
                      HoldCase{"HallAndRtt250", {{1.5, 3}, {125, 40}}, 163, 200},
                      HoldCase{"Rtt120AndRtt250", {{60, 20}, {125, 40}, {125, 10}}, 163, 200},
                      HoldCase{"HallAndRtt400", {{1.5, 3}, {200, 60}}, 257, 300},
                      HoldCase{"CappedAt500", {{1.5, 3}, {450, 60}}, 500, 500, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Only phones whose team may still answer are waited for: a far phone whose
// team may not (it answered wrongly) neither lengthens the hold nor holds a
// near press back; allowed again, it does both.
TEST(NetMayPress, APhoneWhoseTeamMayNotAnswerIsNotWaitedFor) {
  PathNet net({{1.5, 3}, {1.5, 3}, {125, 40}}, 9);
  net.runTo(150'000);
  NetworkSource& src = net.source();
  EXPECT_GT(src.longestHoldTicks(), src.hallHoldTicks());
  src.setMayPress(net.id(2), false);
  EXPECT_EQ(src.longestHoldTicks(), src.hallHoldTicks());
  const std::int64_t a = net.touch(0, net.now() + 10);
  net.runTo(a + 3000);
  ASSERT_EQ(net.fates.size(), 1u);
  EXPECT_LT(net.fates[0].releasedTicks - net.fates[0].arrivalTicks, src.hallHoldTicks());
  EXPECT_EQ(net.fates[0].holdTicks, src.hallHoldTicks());
  src.setMayPress(net.id(2), true);
  EXPECT_GT(src.longestHoldTicks(), src.hallHoldTicks());
  const std::int64_t b = net.touch(0, net.now() + 10);
  net.runTo(b + 6000);
  ASSERT_EQ(net.fates.size(), 2u);
  EXPECT_GT(net.fates[1].releasedTicks - net.fates[1].arrivalTicks, src.hallHoldTicks());
}

// A phone in the hall and one 250 ms of round trip away (jitter 0..40 ms each
// way) touch their buttons `gap` ms apart, either first: the earlier touch
// wins, though the far phone's press arrives over 100 ms later; at the same
// moment both leave in one event for the draw; at 15 ms a draw may still
// decide, a wrong order never.
struct FarCase {
  const char* name;
  std::int64_t gapMs;
  bool farFirst;
  friend void PrintTo(const FarCase& c, std::ostream* os) { *os << c.name; }
};

class NetFar : public ::testing::TestWithParam<FarCase> {};

TEST_P(NetFar, TouchesAreOrderedNotArrivals) {
  const FarCase& c = GetParam();
  PathNet net({{1.5, 3}, {125, 40}}, 5 + static_cast<std::uint64_t>(c.gapMs));
  net.runTo(150'000);
  int drawn = 0;
  for (int q = 0; q < 20; ++q) {
    net.events.clear();
    const std::int64_t t = net.now() + 37 * q % 100;
    const std::size_t first = c.farFirst ? 1 : 0;
    const std::int64_t a1 = net.touch(first, t);
    const std::int64_t a2 = net.touch(1 - first, t + c.gapMs * 10);
    if (c.farFirst && c.gapMs > 0) {
      EXPECT_GT(a1, a2) << "the far press should arrive last";
    }
    net.runTo(net.now() + 10'000);
    ASSERT_FALSE(net.events.empty());
    const std::uint16_t winner = net.events.front().event.mask;
    const std::uint16_t both = buttonMask(1) | buttonMask(2);
    const std::uint16_t right = buttonMask(static_cast<int>(first) + 1);
    if (c.gapMs == 0) {
      EXPECT_EQ(winner, both) << "question " << q;
    } else if (c.gapMs < 30) {
      EXPECT_TRUE(winner == right || winner == both) << "question " << q;
    } else {
      EXPECT_EQ(winner, right) << "question " << q;
    }
    if (winner == both) ++drawn;
  }
  if (c.gapMs >= 30) {
    EXPECT_EQ(drawn, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Gaps, NetFar,
                         ::testing::Values(FarCase{"Same", 0, false}, FarCase{"Near15", 15, false},
                                           FarCase{"Far15", 15, true}, FarCase{"Near30", 30, false},
                                           FarCase{"Far30", 30, true}, FarCase{"Near60", 60, false},
                                           FarCase{"Far60", 60, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Phones in a whole console: the lock-out works on corrected times.

struct LockoutCase {
  const char* name;
  // Two phones of one team; true touch and arrival (ms after the first touch).
  std::uint32_t secondTouch, firstArrives, secondArrives;
  bool secondCounts;
  friend void PrintTo(const LockoutCase& c, std::ostream* os) { *os << c.name; }
};

class PhoneLockout : public ::testing::TestWithParam<LockoutCase> {};

TEST_P(PhoneLockout, TheFourHundredMillisecondsAreCountedBetweenTouches) {
  const LockoutCase& c = GetParam();
  Rig rig(GameType::MultiBrain);
  rig.team(0, "A", 1);
  rig.team(1, "B", 2);
  auto* net = static_cast<NetworkSource*>(
      rig.console.addSource(std::make_unique<NetworkSource>(rig.clock)));
  ASSERT_TRUE(rig.console.sources().commonClock());
  const std::array<SimPhone, 2> clocks{SimPhone{3000.0, 0}, SimPhone{-77.0, 0}};
  const std::array<NetworkSource::PhoneId, 2> ids{net->connect(), net->connect()};
  // The server hears each phone on its 10 ms tick; a phone still to send its
  // press is not heard (its messages queue behind the press).
  std::array<bool, 2> quiet{false, false};
  auto serve = [&] {
    if (rig.clock.now % 10 != 0) return;
    const std::uint32_t t = rig.clock.nowTicks();
    for (std::size_t k = 0; k < 2; ++k) {
      if (!quiet[k]) net->clockSample(ids[k], t, clocks[k].readingAt(t), t);
    }
  };
  rig.engine.OnStart();
  rig.engine.OnRestart();
  for (int i = 0; i < 150; ++i) {
    serve();
    rig.step();
  }
  const std::uint32_t t0 = rig.clock.now;
  quiet = {true, true};
  std::map<std::uint32_t, std::function<void()>> plan;
  plan[t0 + c.firstArrives] = [&] {
    net->press(ids[0], 1, clocks[0].readingAt(t0 * 10.0));
    quiet[0] = false;
  };
  plan[t0 + c.secondArrives] = [&] {
    net->press(ids[1], 1, clocks[1].readingAt((t0 + c.secondTouch) * 10.0));
    quiet[1] = false;
  };
  rig.page.verdicts = {V::Cancel, V::Cancel};
  for (std::uint32_t ms = 0; ms < 1500; ++ms) {
    if (auto it = plan.find(rig.clock.now); it != plan.end()) it->second();
    serve();
    if (rig.clock.now % 10 == 0) {
      rig.engine.OnTimer(QuestionEngine::kRefreshTimer);
      rig.engine.OnTimer(QuestionEngine::kPollTimer);
      rig.settle();
    }
    rig.clock.advance(1);
  }
  const auto& presses = rig.engine.presses().presses();
  ASSERT_GE(presses.size(), 1u);
  EXPECT_EQ(presses[0].source, NetworkSource::kDescriptor);
  EXPECT_NEAR(static_cast<double>(presses[0].ticks), t0 * 10.0, 3);
  EXPECT_EQ(presses.size(), c.secondCounts ? 2u : 1u);
  EXPECT_EQ(rig.page.boxes.size(), c.secondCounts ? 2u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Phones, PhoneLockout,
                         ::testing::Values(
                             // 350 ms apart by touch, 410 ms by arrival: locked out.
                             LockoutCase{"CloseTouchesFarArrivals", 350, 10, 420, false},
                             // 420 ms apart by touch, 330 ms by arrival: it counts.
                             LockoutCase{"FarTouchesCloseArrivals", 420, 100, 430, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace buzz::testing
