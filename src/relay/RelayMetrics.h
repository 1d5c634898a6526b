#pragma once

#include <QByteArray>
#include <array>
#include <cstdint>

namespace buzzrelay {

// The relay's counters and what it holds now, as Prometheus' text format
// (version 0.0.4) for GET /metrics. Counts only: no code, address or name.
class RelayMetrics {
 public:
  // Frames dropped, or connections cut, by why.
  enum class Drop { Flood, TooLarge, Binary, ConsoleAway, Unread, BadFrame, Count };
  // Connections or requests refused, by why.
  enum class Refusal {
    BadRoom,
    BadSecret,
    TooManyAttempts,
    TooManyRooms,
    Full,
    ForeignHost,
    ForeignOrigin,
    BadRequest,
    Timeout,
    Count
  };
  // What the relay holds at the moment of the request.
  struct Now {
    int rooms = 0;
    int roomsWaiting = 0;  // in their grace period, no console
    int consoles = 0;      // console links, in a room or not yet
    int peers = 0;         // phones, boards and remotes
  };

  void connection() { ++connections_; }
  void toConsole() { ++toConsole_; }
  void toPeer() { ++toPeer_; }
  void drop(Drop why) { ++drops_[static_cast<std::size_t>(why)]; }
  void refuse(Refusal why) { ++refusals_[static_cast<std::size_t>(why)]; }
  void roomOpened() { ++roomsOpened_; }
  // --nats: a room taken over here for its console, or taken by another replica.
  void roomMovedIn() { ++roomsIn_; }
  void roomMovedOut() { ++roomsOut_; }

  std::uint64_t drops(Drop why) const { return drops_[static_cast<std::size_t>(why)]; }
  std::uint64_t refusals(Refusal why) const { return refusals_[static_cast<std::size_t>(why)]; }

  QByteArray text(const Now& now) const;

 private:
  std::uint64_t connections_ = 0;
  std::uint64_t toConsole_ = 0;
  std::uint64_t toPeer_ = 0;
  std::uint64_t roomsOpened_ = 0;
  std::uint64_t roomsIn_ = 0;
  std::uint64_t roomsOut_ = 0;
  std::array<std::uint64_t, static_cast<std::size_t>(Drop::Count)> drops_{};
  std::array<std::uint64_t, static_cast<std::size_t>(Refusal::Count)> refusals_{};
};

}  // namespace buzzrelay
