#pragma once

// A child process with its stdout on a pipe, for the tests that kill or time
// programs. POSIX only, like the tests that use it.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace buzz::testing {

class ChildProcess {
 public:
  explicit ChildProcess(const std::vector<std::string>& argv) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const int rc = ::posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    out_ = fds[0];
    if (rc != 0) {
      ::close(out_);
      throw std::runtime_error("cannot start " + argv[0]);
    }
  }
  ~ChildProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      wait();
    }
    if (out_ >= 0) ::close(out_);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }

  // Reads whole lines until `until` is reached or the pipe closes; returns
  // them. A partial last line stays buffered for the next call.
  std::vector<std::string> readLines(std::chrono::steady_clock::time_point until) {
    std::vector<std::string> lines;
    for (;;) {
      takeLines(lines);
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          until - std::chrono::steady_clock::now());
      if (left.count() <= 0 || eof_) return lines;
      pollfd p{out_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      char buf[4096];
      const ssize_t n = ::read(out_, buf, sizeof buf);
      if (n <= 0) {
        eof_ = true;
      } else {
        partial_.append(buf, static_cast<std::size_t>(n));
      }
    }
  }
  // Waits for one line, at most `timeout`; empty when none came.
  std::string readLine(std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < until && !eof_) {
      std::vector<std::string> one;
      if (takeOne(one)) return one.front();
      pollfd p{out_, POLLIN, 0};
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          until - std::chrono::steady_clock::now());
      if (::poll(&p, 1, static_cast<int>(std::max<long>(0, left.count()))) <= 0) continue;
      char buf[4096];
      const ssize_t n = ::read(out_, buf, sizeof buf);
      if (n <= 0) {
        eof_ = true;
      } else {
        partial_.append(buf, static_cast<std::size_t>(n));
      }
    }
    std::vector<std::string> one;
    return takeOne(one) ? one.front() : std::string();
  }

  void kill(int sig = SIGKILL) { ::kill(pid_, sig); }

  // Reaps the child; returns the raw wait status.
  int wait() {
    int status = 0;
    if (pid_ > 0) {
      while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
      }
      pid_ = -1;
      status_ = status;
    }
    return status_;
  }

  // After kill(): everything the child wrote before it died.
  std::vector<std::string> drain() {
    wait();
    return readLines(std::chrono::steady_clock::now() + std::chrono::seconds(5));
  }

 private:
  bool takeOne(std::vector<std::string>& into) {
    const auto nl = partial_.find('\n');
    if (nl == std::string::npos) return false;
    into.push_back(partial_.substr(0, nl));
    partial_.erase(0, nl + 1);
    return true;
  }
  void takeLines(std::vector<std::string>& into) {
    while (takeOne(into)) {
    }
  }

  pid_t pid_ = -1;
  int out_ = -1;
  bool eof_ = false;
  int status_ = 0;
  std::string partial_;
};

}  // namespace buzz::testing
