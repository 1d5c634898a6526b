/*
 * Plays the button box at the far end of a serial line, using a pseudo-terminal: this side keeps
 * the master, and the console opens the slave by its own path or through an optional link. Bytes
 * from the console go from serviceInput through answer to sendEvent and sendRaw, while command
 * turns text lines into the same kind of traffic or changes the state. The held buttons and the
 * silent flag outlast an unplug. What passes in either direction is logged to out_.
 */
#include "BoxSim.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "link/PacketCodec.h"

BoxSim::BoxSim(std::FILE* out, std::string linkPath, std::uint32_t clockStart, std::uint32_t seed)
    : out_(out),
      linkPath_(std::move(linkPath)),
      clockStart_(clockStart),
      t0_(std::chrono::steady_clock::now()),
      rng_(seed) {}

BoxSim::~BoxSim() {
  unplug();
}

// Counts in steps of 100 microseconds from clockStart_, so 1.5 seconds add 15000. The sum wraps at
// 32 bits: a start of 0xFFFFFFF0 reads 0x10 after 32 ticks, which lets a run cross the wrap early.
std::uint32_t BoxSim::ticks() const {
  const auto us =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0_)
          .count();
  return clockStart_ + static_cast<std::uint32_t>(static_cast<std::uint64_t>(us / 100));
}

// Creates the terminal pair, or returns true at once if already plugged. The slave must be granted
// and unlocked before it can be opened. A link that cannot be made is only reported, since the
// slave's own path still works.
bool BoxSim::plug() {
  if (plugged()) return true;
  const int m = posix_openpt(O_RDWR | O_NOCTTY);
  if (m < 0 || grantpt(m) != 0 || unlockpt(m) != 0) {
    std::fprintf(stderr, "boxsim: cannot create a pseudo-terminal: %s\n", std::strerror(errno));
    if (m >= 0) close(m);
    return false;
  }
  const char* name = ptsname(m);
  if (name == nullptr) {
    close(m);
    return false;
  }
  slavePath_ = name;
  // Raw slave: the console must read our bytes verbatim, and nothing may be
  // echoed back to it. Keeping this descriptor open also stops the master
  // from reporting a hang-up while no console has the port open.
  slaveKeep_ = open(name, O_RDWR | O_NOCTTY);
  if (slaveKeep_ >= 0) {
    termios tio{};
    if (tcgetattr(slaveKeep_, &tio) == 0) {
      cfmakeraw(&tio);
      tcsetattr(slaveKeep_, TCSANOW, &tio);
    }
  }
  // serviceInput reads until nothing is left; on a blocking master its last read would hang.
  fcntl(m, F_SETFL, fcntl(m, F_GETFL) | O_NONBLOCK);
  master_ = m;
  if (!linkPath_.empty()) {
    // symlink refuses a path that exists, so a link left from an earlier run has to go first.
    removeLink();
    if (symlink(slavePath_.c_str(), linkPath_.c_str()) != 0) {
      std::fprintf(stderr, "boxsim: cannot link %s: %s\n", linkPath_.c_str(), std::strerror(errno));
    }
  }
  return true;
}

// May be called repeatedly, as the destructor and replug do: closed descriptors become -1 and are
// skipped the next time.
void BoxSim::unplug() {
  removeLink();
  if (slaveKeep_ >= 0) close(slaveKeep_);
  if (master_ >= 0) close(master_);
  slaveKeep_ = -1;
  master_ = -1;
}

void BoxSim::removeLink() {
  if (!linkPath_.empty()) unlink(linkPath_.c_str());
}

void BoxSim::serviceInput() {
  if (!plugged()) return;
  std::uint8_t buf[256];
  for (;;) {
    const ssize_t n = ::read(master_, buf, sizeof buf);
    // Ends the loop both when no input is waiting and on a read error.
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      const std::uint8_t c = buf[i];
      // Unprintable bytes show as a dot: 0x72 logs "rx 72 r", 0x0a logs "rx 0a .".
      std::fprintf(out_, "rx %02x %c\n", c, (c >= 0x20 && c < 0x7f) ? c : '.');
      answer(c);
    }
  }
  std::fflush(out_);
}

void BoxSim::answer(std::uint8_t c) {
  // Silence stops just these replies. Input is still logged, and events sent by command still go
  // out.
  if (silent_) return;
  buzz::ButtonEvent ev;
  ev.time = ticks();
  switch (c) {
    case 'r':
      ev.type = buzz::MCR_EV_RESTART;
      ev.mask = held_;
      break;
    case 's':
      ev.type = buzz::MCR_EV_STOP;
      break;
    case 't':
      ev.type = buzz::MCR_EV_TIME;
      break;
    default:
      return;  // the box ignores anything else
  }
  sendEvent(ev);
}

// A byte count below the packet's size sends only its beginning and marks the log line as cut. The
// count must not exceed that size, because it is used unchecked as the end of the range.
void BoxSim::sendEvent(const buzz::ButtonEvent& ev, std::size_t bytes) {
  const buzz::Packet p = buzz::encodePacket(ev);
  char what[96];
  std::snprintf(what, sizeof what, "type=0x%04x mask=0x%04x time=%u%s", ev.type, ev.mask, ev.time,
                bytes < p.size() ? " (cut)" : "");
  sendRaw(std::vector<std::uint8_t>(p.begin(), p.begin() + static_cast<long>(bytes)), what);
}

void BoxSim::sendRaw(const std::vector<std::uint8_t>& bytes, const char* what) {
  if (!plugged()) {
    std::fprintf(out_, "unplugged: not sent\n");
    return;
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      // A write may take only part of the bytes, so the next one resumes after them. A full buffer
      // or an interrupt is retried at once; other errors end the loop.
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
      break;
    }
  }
  std::fprintf(out_, "tx");
  for (std::uint8_t b : bytes) std::fprintf(out_, " %02x", b);
  std::fprintf(out_, " %s\n", what);
  std::fflush(out_);
}

bool BoxSim::parseButtons(const std::vector<std::string>& words, std::size_t from,
                          std::uint16_t& mask) {
  mask = 0;
  for (std::size_t i = from; i < words.size(); ++i) {
    char* end = nullptr;
    const long b = std::strtol(words[i].c_str(), &end, 10);
    // The end pointer rejects trailing text such as "3x". Without any words the mask stays 0 and
    // the call succeeds, so a bare hold or release changes nothing and just prints the state.
    if (*end != '\0' || b < 1 || b > buzz::kButtonCount) {
      std::fprintf(out_, "error: no button %s\n", words[i].c_str());
      return false;
    }
    mask = static_cast<std::uint16_t>(mask | buzz::buttonMask(static_cast<int>(b)));
  }
  return true;
}

// Hands over the pause stored by the sleep command once and clears it; the waiting itself is left
// to the caller.
int BoxSim::takeSleep() {
  const int ms = sleepMs_;
  sleepMs_ = 0;
  return ms;
}

// Returns false for quit alone. Blank lines, # comments and faulty commands return true, so a
// script carries on after an error.
bool BoxSim::command(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> w;
  for (std::string s; in >> s;) w.push_back(s);
  if (w.empty() || w[0][0] == '#') return true;
  const std::string& cmd = w[0];
  std::uint16_t mask = 0;
  if (cmd == "quit") return false;
  if (cmd == "press" || cmd == "cut") {
    // A bare cut is allowed and stands for button 1, while press must name at least one button.
    if (cmd == "press" && w.size() < 2) {
      std::fprintf(out_, "error: press needs buttons\n");
    } else if (parseButtons(w, 1, mask)) {
      buzz::ButtonEvent ev;
      // A plain press report: type nibble 0. A cut sends half a packet.
      ev.mask = cmd == "cut" && w.size() < 2 ? buzz::buttonMask(1) : mask;
      ev.time = ticks();
      sendEvent(ev, cmd == "cut" ? 3 : 6);
    }
  } else if (cmd == "hold" || cmd == "release") {
    if (parseButtons(w, 1, mask)) {
      // Hold adds to the set and release takes away: 0x0005 released by 0x0001 leaves 0x0004.
      // Nothing is sent now; the console sees the set in the reply to 'r'.
      held_ = cmd == "hold" ? static_cast<std::uint16_t>(held_ | mask)
                            : static_cast<std::uint16_t>(held_ & ~mask);
      std::fprintf(out_, "held 0x%04x\n", held_);
    }
  } else if (cmd == "silent" && w.size() == 2 && (w[1] == "on" || w[1] == "off")) {
    silent_ = w[1] == "on";
    std::fprintf(out_, "silent %s\n", silent_ ? "on" : "off");
  } else if (cmd == "garbage" && w.size() == 2) {
    const long n = std::strtol(w[1].c_str(), nullptr, 10);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(n > 0 ? n : 0));
    std::uniform_int_distribution<int> byte(0, 255);
    // The generator is seeded in the constructor, so the same seed and the same commands repeat
    // the same bytes.
    for (auto& b : bytes) b = static_cast<std::uint8_t>(byte(rng_));
    sendRaw(bytes, "garbage");
  } else if (cmd == "sleep" && w.size() == 2) {
    const long ms = std::strtol(w[1].c_str(), nullptr, 10);
    sleepMs_ = ms > 0 ? static_cast<int>(ms) : 0;
  } else if (cmd == "unplug") {
    unplug();
    std::fprintf(out_, "unplugged\n");
  } else if (cmd == "replug") {
    // Without this, plug would find the old terminal and return at once. The new slave path may
    // differ, and plug points the link at it.
    unplug();
    if (plug()) std::fprintf(out_, "plugged %s\n", slavePath_.c_str());
  } else {
    std::fprintf(out_, "error: unknown command: %s\n", line.c_str());
  }
  std::fflush(out_);
  return true;
}
