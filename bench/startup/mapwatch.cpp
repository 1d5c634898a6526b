// Starts a program on an X display and reports when its windows are mapped and
// how much memory it holds then: "first=<ms> last=<ms> windows=<n> rss_kb=<kb>".
// Times count from just before exec. The display must be empty (a fresh Xvfb).
//
//   bench-mapwatch SETTLE_MS -- PROGRAM ARGS...
// Waits for the first map, then until SETTLE_MS pass without another one,
// reads VmRSS and kills the program.

#include <X11/Xlib.h>
#include <signal.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

long rssKb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  long value = -1;
  while (in >> key) {
    if (key == "VmRSS:") {
      in >> value;
      break;
    }
    std::getline(in, key);
  }
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || std::strcmp(argv[2], "--") != 0) {
    std::fprintf(stderr, "usage: %s SETTLE_MS -- PROGRAM ARGS...\n", argv[0]);
    return 2;
  }
  const long settleMs = std::atol(argv[1]);
  Display* dpy = XOpenDisplay(nullptr);
  if (dpy == nullptr) {
    std::fprintf(stderr, "mapwatch: no X display\n");
    return 1;
  }
  const Window root = DefaultRootWindow(dpy);
  XSelectInput(dpy, root, SubstructureNotifyMask);
  XSync(dpy, False);

  using Clock = std::chrono::steady_clock;
  const auto t0 = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    execvp(argv[3], argv + 3);
    _exit(127);
  }
  auto ms = [&t0](Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(t - t0).count();
  };

  double first = -1, last = -1;
  int windows = 0;
  const int fd = ConnectionNumber(dpy);
  for (;;) {
    while (XPending(dpy) > 0) {
      XEvent ev;
      XNextEvent(dpy, &ev);
      if (ev.type == MapNotify && ev.xmap.event == root) {
        last = ms(Clock::now());
        if (first < 0) first = last;
        ++windows;
      }
    }
    const double now = ms(Clock::now());
    if (first >= 0 && now - last >= static_cast<double>(settleMs)) break;
    if (first < 0 && now > 60000) break;
    if (waitpid(pid, nullptr, WNOHANG) == pid) {
      std::fprintf(stderr, "mapwatch: the program ended\n");
      return 1;
    }
    fd_set set;
    FD_ZERO(&set);
    FD_SET(fd, &set);
    timeval tv{0, 5000};
    select(fd + 1, &set, nullptr, nullptr, &tv);
  }
  const long rss = rssKb(pid);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  XCloseDisplay(dpy);
  if (first < 0) {
    std::fprintf(stderr, "mapwatch: no window within a minute\n");
    return 1;
  }
  std::printf("first=%.1f last=%.1f windows=%d rss_kb=%ld\n", first, last, windows, rss);
  return 0;
}
