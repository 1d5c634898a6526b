#pragma once

// The platform services the core talks through, faked for tests, benchmarks
// and fuzzers: beeps and sounds are recorded, timers are due times on a fake
// clock, the random source plays back a script, and the wall shows one time.

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/Beeper.h"
#include "platform/RandomSource.h"
#include "platform/SoundPlayer.h"
#include "platform/TimerHost.h"
#include "platform/WallClock.h"
#include "support/FakeClock.h"

namespace buzz::testing {

class FakeBeeper : public Beeper {
 public:
  void beep(BeepKind k) override { beeps.push_back(k); }
  int count(BeepKind k) const {
    int n = 0;
    for (BeepKind b : beeps) n += b == k ? 1 : 0;
    return n;
  }
  int total() const { return static_cast<int>(beeps.size()); }
  std::vector<BeepKind> beeps;
};

class FakeSounds : public SoundPlayer {
 public:
  void play(const std::string& f) override { played.push_back(f); }
  bool playFile(const std::string& path) override {
    files.push_back(path);
    return playable;
  }
  void stop() override { ++stops; }
  std::vector<std::string> played;
  std::vector<std::string> files;  // playFile's paths, in order
  bool playable = true;            // what playFile answers
  int stops = 0;
};

// Timers by id, due at a time of the fake clock.
class FakeTimers : public TimerHost {
 public:
  explicit FakeTimers(FakeClock* c = nullptr) : clock(c) {}
  void setTimer(int id, int ms) override {
    due[id] = (clock != nullptr ? clock->now : 0) + static_cast<std::uint32_t>(ms);
    periods[id] = ms;
  }
  void killTimer(int id) override { due.erase(id); }
  FakeClock* clock;
  std::map<int, std::uint32_t> due;
  std::map<int, int> periods;  // last period asked for, by id
};

// A wall that shows one time until told another.
class FakeWallClock : public WallClock {
 public:
  std::string localNow() override { return now; }
  std::string now = "2026-12-20T19:05:00+03:00";
};

// Returns scripted values (modulo n), then 0.
class ScriptedRandom : public RandomSource {
 public:
  std::uint32_t below(std::uint32_t n) override {
    lastN = n;
    ++draws;
    if (script.empty()) return 0;
    const std::uint32_t v = script.front();
    script.pop_front();
    return v % n;
  }
  std::deque<std::uint32_t> script;
  std::uint32_t lastN = 0;
  int draws = 0;
};

}  // namespace buzz::testing
