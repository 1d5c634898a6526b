#include "log/ScoreLog.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "log/LogLine.h"
#include "log/LogLineReader.h"
#include "log/ScoreLogError.h"

#ifdef _WIN32
#include "platform/WidePath.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace buzz {
namespace {

// A new file for the rewrite is only ever created exclusively; a name left by
// an earlier crash (or in use by a second console) is passed over.
constexpr int kTempAttempts = 100;

#ifdef _WIN32

std::string systemText(DWORD err) {
  char buf[512] = {};
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, err,
                           0, buf, sizeof buf, nullptr);
  while (n > 0 && (buf[n - 1] == '\r' || buf[n - 1] == '\n' || buf[n - 1] == ' ')) --n;
  if (n == 0) return "system error " + std::to_string(err);
  return std::string(buf, n);
}

[[noreturn]] void fail(const std::string& path, const std::string& what) {
  const DWORD err = GetLastError();
  throw ScoreLogError(path, what + systemText(err));
}

class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() {
    if (ok()) CloseHandle(h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool ok() const { return h_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return h_; }
  // Closes now so a failing close can be reported.
  bool close() {
    HANDLE h = h_;
    h_ = INVALID_HANDLE_VALUE;
    return CloseHandle(h) != 0;
  }

 private:
  HANDLE h_;
};

bool writeAll(HANDLE h, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD done = 0;
    if (!WriteFile(h, bytes.data(), want, &done, nullptr)) return false;
    bytes.remove_prefix(done);
  }
  return true;
}

void appendDurably(const std::string& path, std::string bytes) {
  Handle f(CreateFileW(widenPath(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                       nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!f.ok()) fail(path, "");
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(f.get(), &size)) fail(path, "");
  if (size.QuadPart > 0) {
    LARGE_INTEGER lastByte{};
    lastByte.QuadPart = size.QuadPart - 1;
    char last = 0;
    DWORD got = 0;
    if (!SetFilePointerEx(f.get(), lastByte, nullptr, FILE_BEGIN) ||
        !ReadFile(f.get(), &last, 1, &got, nullptr) || got != 1) {
      fail(path, "");
    }
    if (last != '\n') bytes.insert(0, kLineEnd);
  }
  LARGE_INTEGER zero{};
  if (!SetFilePointerEx(f.get(), zero, nullptr, FILE_END)) fail(path, "");
  if (!writeAll(f.get(), bytes)) {
    const DWORD err = GetLastError();
    // Cut a partial line back off so it cannot join the next one.
    if (SetFilePointerEx(f.get(), size, nullptr, FILE_BEGIN)) SetEndOfFile(f.get());
    throw ScoreLogError(path, systemText(err));
  }
  // NTFS journals the directory entry itself, so flushing the file is enough.
  if (!FlushFileBuffers(f.get())) fail(path, "");
  if (!f.close()) fail(path, "");
}

// False when the name is taken; throws on any other failure.
bool writeNewFile(const std::string& tmp, std::string_view bytes, const std::string& logPath) {
  Handle f(CreateFileW(widenPath(tmp).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!f.ok()) {
    if (GetLastError() == ERROR_FILE_EXISTS) return false;
    fail(logPath, "cannot create " + tmp + ": ");
  }
  if (!writeAll(f.get(), bytes) || !FlushFileBuffers(f.get())) {
    const DWORD err = GetLastError();
    f.close();
    DeleteFileW(widenPath(tmp).c_str());
    throw ScoreLogError(logPath, systemText(err));
  }
  if (!f.close()) {
    const DWORD err = GetLastError();
    DeleteFileW(widenPath(tmp).c_str());
    throw ScoreLogError(logPath, systemText(err));
  }
  return true;
}

void removeFile(const std::string& path) {
  DeleteFileW(widenPath(path).c_str());
}

std::string processTag() {
  return std::to_string(GetCurrentProcessId());
}

void syncFolderOf(const std::string&) {
  // MOVEFILE_WRITE_THROUGH returns only once the rename is on disk.
}

#else  // POSIX

std::string systemText(int err) {
  return std::strerror(err);
}

[[noreturn]] void fail(const std::string& path, const std::string& what) {
  const int err = errno;
  throw ScoreLogError(path, what + systemText(err));
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  bool ok() const { return fd_ >= 0; }
  int get() const { return fd_; }
  // Closes now so a failing close (a late write error on some file systems) is seen.
  bool close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool syncFd(int fd) {
  while (::fsync(fd) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

std::string folderOf(const std::string& path) {
  const auto parent = std::filesystem::path(path).parent_path();
  return parent.empty() ? std::string(".") : parent.string();
}

// A new directory entry is durable only once the folder itself is synced.
void syncFolderOf(const std::string& path) {
  Fd dir(::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.ok()) fail(path, "cannot open its folder to sync it: ");
  if (!syncFd(dir.get())) fail(path, "cannot sync its folder: ");
}

void appendDurably(const std::string& path, std::string bytes) {
  bool created = false;
  int raw = ::open(path.c_str(), O_RDWR | O_APPEND | O_CLOEXEC);
  if (raw < 0 && errno == ENOENT) {
    raw = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (raw >= 0) {
      created = true;
    } else if (errno == EEXIST) {  // made by someone else in between
      raw = ::open(path.c_str(), O_RDWR | O_APPEND | O_CLOEXEC);
    }
  }
  Fd f(raw);
  if (!f.ok()) fail(path, "");
  struct stat st {};
  if (::fstat(f.get(), &st) != 0) fail(path, "");
  if (st.st_size > 0) {
    char last = 0;
    const ssize_t got = ::pread(f.get(), &last, 1, st.st_size - 1);
    if (got < 0) fail(path, "");
    if (got == 1 && last != '\n') bytes.insert(0, kLineEnd);
  }
  if (!writeAll(f.get(), bytes)) {
    const int err = errno;
    // Cut a partial line back off so it cannot join the next one.
    if (::ftruncate(f.get(), st.st_size) != 0) {
      // Nothing more to do: the next append starts a fresh line anyway.
    }
    throw ScoreLogError(path, systemText(err));
  }
  if (!syncFd(f.get())) fail(path, "");
  if (!f.close()) fail(path, "");
  if (created) syncFolderOf(path);
}

// False when the name is taken; throws on any other failure.
bool writeNewFile(const std::string& tmp, std::string_view bytes, const std::string& logPath) {
  Fd f(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (!f.ok()) {
    if (errno == EEXIST) return false;
    fail(logPath, "cannot create " + tmp + ": ");
  }
  // The rewritten log keeps the permissions the old one had.
  struct stat old {};
  if (::stat(logPath.c_str(), &old) == 0) {
    if (::fchmod(f.get(), old.st_mode & 07777) != 0) {
      // Not fatal: the content is what matters.
    }
  }
  if (!writeAll(f.get(), bytes) || !syncFd(f.get()) || !f.close()) {
    const int err = errno;
    ::unlink(tmp.c_str());
    throw ScoreLogError(logPath, systemText(err));
  }
  return true;
}

void removeFile(const std::string& path) {
  ::unlink(path.c_str());
}

std::string processTag() {
  return std::to_string(::getpid());
}

#endif

}  // namespace

ScoreLog::ScoreLog(std::string path) : path_(std::move(path)) {}

void ScoreLog::appendLogLine(int index, const TeamRecord& row) {
  std::string bytes = LogLine::format(index, row);
  bytes += kLineEnd;
  appendDurably(path_, std::move(bytes));
}

std::string ScoreLog::readText() const {
  LogLineReader reader(path_, LogLineReader::IfMissing::Create);
  std::string text;
  std::string_view line;
  while (reader.next(line) == LogLineReader::Result::Line) {
    text += line;
    text += kLineEnd;
  }
  return text;
}

std::string ScoreLog::fileBytesFromEditorText(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  while (!text.empty()) {
    const auto pair = text.find(kLineEnd);
    const std::string_view line = pair == std::string_view::npos ? text : text.substr(0, pair);
    for (char c : line) {
      if (c == '\n') out += '\r';
      out += c;
    }
    out += kLineEnd;
    text.remove_prefix(std::min(text.size(), line.size() + kLineEnd.size()));
  }
  return out;
}

void ScoreLog::saveText(std::string_view editorText) {
  const std::string bytes = fileBytesFromEditorText(editorText);
  std::string tmp;
  bool written = false;
  for (int attempt = 0; attempt < kTempAttempts && !written; ++attempt) {
    tmp = path_ + ".saving." + processTag() + "." + std::to_string(attempt);
    written = writeNewFile(tmp, bytes, path_);
  }
  if (!written) throw ScoreLogError(path_, "no free name for the new file beside it");
  try {
    replaceFile(tmp, path_);
  } catch (...) {
    removeFile(tmp);
    throw;
  }
  syncFolderOf(path_);
}

void ScoreLog::replaceFile(const std::string& from, const std::string& to) {
#ifdef _WIN32
  if (!MoveFileExW(widenPath(from).c_str(), widenPath(to).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    fail(to, "");
  }
#else
  if (std::rename(from.c_str(), to.c_str()) != 0) fail(to, "");
#endif
}

}  // namespace buzz
