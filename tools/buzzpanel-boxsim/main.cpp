// buzzpanel-boxsim: a button box on a pseudo-terminal, for trying the console
// and its tests without hardware. See README.md ("Box simulator").

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>

#include "BoxSim.h"
#include "BuildInfo.h"

namespace {

// A handler may write a volatile sig_atomic_t; the handler only sets it, and the loop in main does
// the actual shutdown.
volatile sig_atomic_t g_stop = 0;  // set by SIGINT/SIGTERM, read by the loop
void onSignal(int) {
  g_stop = 1;
}

void usage(std::FILE* out) {
  std::fprintf(out,
               "usage: buzzpanel-boxsim [--link PATH] [--script FILE] [--clock-start TICKS]\n"
               "                        [--seed N]\n"
               "       buzzpanel-boxsim --help | --version\n"
               "Prints the pseudo-terminal's path as its first line, then reads commands,\n"
               "one a line, from stdin (or FILE): press B.., hold B.., release B..,\n"
               "silent on|off, cut [B..], garbage N, sleep MS, unplug, replug, quit.\n");
}

// Line reader over a file descriptor that never blocks the loop.
class LineSource {
 public:
  explicit LineSource(int fd) : fd_(fd) {}
  // Turns to -1 at end of input so that main drops the descriptor from its poll set; a finished
  // pipe or file stays readable and would wake the loop endlessly.
  int fd() const { return eof_ ? -1 : fd_; }
  // Reads what is there; false at end of input.
  bool fill() {
    char buf[4096];
    // Called only after ppoll() reported the descriptor, so the read finds data or the end. EINTR
    // and EAGAIN count as neither and leave the source open.
    const ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n > 0) {
      pending_.append(buf, static_cast<std::size_t>(n));
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      eof_ = true;
    }
    return !eof_;
  }
  // Hands out one buffered line without reading. A tail without a newline is held back until the
  // input ends: of "unplug\nquit", "unplug" comes at once and "quit" only after fill() has seen
  // the end.
  bool next(std::string& line) {
    const auto nl = pending_.find('\n');
    if (nl == std::string::npos) {
      if (!eof_ || pending_.empty()) return false;
      line.swap(pending_);
      // The swap left the caller's old line in here; without the clear it would come back as
      // another command.
      pending_.clear();
      return true;
    }
    line = pending_.substr(0, nl);
    pending_.erase(0, nl + 1);
    return true;
  }
  // Lines still buffered keep this false, so commands that wait behind a sleep are run even after
  // the input has ended.
  bool done() const { return eof_ && pending_.empty(); }

 private:
  int fd_;
  std::string pending_;
  bool eof_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  std::string linkPath;
  std::string script;
  std::uint32_t clockStart = 0;
  std::uint32_t seed = std::random_device{}();
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--link" || a == "--script" || a == "--clock-start" || a == "--seed") {
      // A missing value must not swallow the next switch.
      if (i + 1 >= argc || argv[i + 1][0] == '-' || argv[i + 1][0] == '\0') {
        std::fprintf(stderr, "boxsim: %s needs a value\n", a.c_str());
        return 2;
      }
      const char* v = argv[++i];
      if (a == "--link") linkPath = v;
      if (a == "--script") script = v;
      if (a == "--clock-start" || a == "--seed") {
        char* end = nullptr;
        errno = 0;
        // Base 0 also takes hex and octal: "0x10" is 16 and "010" is 8. errno is cleared first
        // because a successful strtoull() leaves an old value standing.
        const unsigned long long n = std::strtoull(v, &end, 0);
        if (*end != '\0' || errno != 0 || n > 0xFFFFFFFFull) {
          std::fprintf(stderr, "boxsim: %s takes a number up to 2^32-1, not \"%s\"\n", a.c_str(),
                       v);
          return 2;
        }
        (a == "--seed" ? seed : clockStart) = static_cast<std::uint32_t>(n);
      }
    } else if (a == "--help" || a == "-h") {
      usage(stdout);
      return 0;
    } else if (a == "--version") {
      std::printf("buzzpanel-boxsim %s\n", buzz::kVersion);
      return 0;
    } else {
      usage(stderr);
      return 2;
    }
  }

  int inFd = STDIN_FILENO;
  if (!script.empty()) {
    inFd = ::open(script.c_str(), O_RDONLY);
    if (inFd < 0) {
      std::fprintf(stderr, "boxsim: cannot read %s: %s\n", script.c_str(), std::strerror(errno));
      return 1;
    }
  }

  // Signals only get through inside ppoll(), so none is lost between the
  // check of g_stop and the wait.
  sigset_t blocked, waitMask;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGINT);
  sigaddset(&blocked, SIGTERM);
  sigprocmask(SIG_BLOCK, &blocked, &waitMask);
  struct sigaction sa {};
  sa.sa_handler = onSignal;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  // With SIGPIPE ignored, writing to a closed pipe returns an error instead of ending the process,
  // so the unplug at the end still runs.
  signal(SIGPIPE, SIG_IGN);

  BoxSim sim(stdout, linkPath, clockStart, seed);
  if (!sim.plug()) return 1;
  std::printf("%s\n", sim.slavePath().c_str());
  // Output to a pipe is buffered in blocks; a program waiting for the path would not see it yet
  // without this flush.
  std::fflush(stdout);

  LineSource input(inFd);
  using Clock = std::chrono::steady_clock;
  Clock::time_point sleepUntil{};
  bool running = true;
  while (running && !g_stop) {
    // Run the commands that are ready, unless a "sleep" holds them back.
    std::string line;
    // The clock is tested before next(), so no line is taken out while a sleep runs. After "sleep
    // 500", a following "press" stays buffered for half a second while the box goes on answering.
    while (running && Clock::now() >= sleepUntil && input.next(line)) {
      running = sim.command(line);
      if (const int ms = sim.takeSleep()) sleepUntil = Clock::now() + std::chrono::milliseconds(ms);
    }
    if (!running) break;
    // A sleep at the end of a script still counts: the box stays plugged in until it is over.
    if (input.done() && Clock::now() >= sleepUntil) break;

    pollfd fds[2];
    nfds_t n = 0;
    const bool sleeping = Clock::now() < sleepUntil;
    // Left out while sleeping, since waiting input would end every ppoll() at once although no
    // command may run yet.
    if (!sleeping && input.fd() >= 0) fds[n++] = {input.fd(), POLLIN, 0};
    // The box's place in fds changes from pass to pass: 1 behind the input, 0 when it is alone, -1
    // while unplugged.
    const int boxAt = sim.pollFd() >= 0 ? static_cast<int>(n) : -1;
    if (boxAt >= 0) fds[n++] = {sim.pollFd(), POLLIN, 0};
    timespec timeout{};
    timespec* tp = nullptr;
    if (sleeping) {
      const auto left =
          std::chrono::duration_cast<std::chrono::nanoseconds>(sleepUntil - Clock::now()).count();
      timeout.tv_sec = static_cast<time_t>(left / 1000000000);
      timeout.tv_nsec = static_cast<long>(left % 1000000000);
      tp = &timeout;
    }
    const int r = ppoll(fds, n, tp, &waitMask);
    if (r < 0) {
      // Back to the loop condition, which ends the run if the signal set g_stop.
      if (errno == EINTR) continue;
      std::perror("boxsim: poll");
      break;
    }
    for (nfds_t i = 0; i < n; ++i) {
      // Tests for any event, not just POLLIN: a closed pipe may report only a hang-up, and fill()
      // must then read to notice the end.
      if (fds[i].revents == 0) continue;
      if (static_cast<int>(i) == boxAt) {
        sim.serviceInput();
      } else {
        input.fill();
      }
    }
  }
  sim.unplug();
  return 0;
}
