#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "link/ButtonEvent.h"

// The button box on a pseudo-terminal: answers "r", "s" and "t" like the box,
// sends press reports on command, and can misbehave (silence, cut packets,
// garbage, unplugging). Everything it receives and sends is logged, one line
// each, to `out`.
class BoxSim {
 public:
  BoxSim(std::FILE* out, std::string linkPath, std::uint32_t clockStart, std::uint32_t seed);
  ~BoxSim();
  BoxSim(const BoxSim&) = delete;
  BoxSim& operator=(const BoxSim&) = delete;

  // Creates the pseudo-terminal (and the symlink); false with a message on stderr.
  bool plug();
  // Closes the master: the console's side sees a hang-up and the device node
  // goes away; the symlink is removed.
  void unplug();
  bool plugged() const { return master_ >= 0; }
  const std::string& slavePath() const { return slavePath_; }

  // The master's descriptor for poll(), -1 while unplugged.
  int pollFd() const { return master_; }
  // Reads what the console sent and answers it.
  void serviceInput();

  // Runs one command line; false on "quit".
  bool command(const std::string& line);
  // Milliseconds a "sleep" asked for, taken (and reset) by the main loop.
  int takeSleep();

  // The box's clock in ticks of 0.1 ms, modulo 2^32.
  std::uint32_t ticks() const;

 private:
  void answer(std::uint8_t c);
  void sendEvent(const buzz::ButtonEvent& ev, std::size_t bytes = 6);
  void sendRaw(const std::vector<std::uint8_t>& bytes, const char* what);
  bool parseButtons(const std::vector<std::string>& words, std::size_t from, std::uint16_t& mask);
  void removeLink();

  std::FILE* out_;
  std::string linkPath_;
  std::uint32_t clockStart_;
  std::chrono::steady_clock::time_point t0_;
  std::mt19937 rng_;
  int master_ = -1;
  int slaveKeep_ = -1;  // our own slave descriptor: keeps the master from hanging up
  std::string slavePath_;
  std::uint16_t held_ = 0;
  bool silent_ = false;
  int sleepMs_ = 0;
};
