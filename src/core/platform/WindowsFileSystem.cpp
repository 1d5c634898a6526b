/*
 * Carries out the file-system interface with wide Win32 calls, and with C runtime streams for
 * reading forward. Paths arrive as UTF-8 and pass through widenPath before a call; names found in
 * a folder return through narrowPath. Failures come by two routes that must not be mixed, because
 * the same number means different things in each: GetLastError() codes go to failure(), errno
 * values to errnoFailure(). Opened handles and streams pass to wrappers that close them.
 */
#include "platform/WindowsFileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/WidePath.h"

namespace buzz {
namespace {

std::string systemText(DWORD err) {
  char buf[512] = {};
  // Some system messages contain placeholders such as %1. No arguments are supplied here, so
  // IGNORE_INSERTS leaves them as text. The system ends a message with a line break, which the
  // loop below trims.
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, err,
                           0, buf, sizeof buf, nullptr);
  while (n > 0 && (buf[n - 1] == '\r' || buf[n - 1] == '\n' || buf[n - 1] == ' ')) --n;
  // With no message for the code, the number itself is reported, as in "system error 12345".
  if (n == 0) return "system error " + std::to_string(err);
  return std::string(buf, n);
}

IoStatus failure(DWORD err) {
  auto kind = IoStatus::Kind::Other;
  // A missing file and a missing folder on the way to it have separate codes; both become
  // NotFound.
  if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) kind = IoStatus::Kind::NotFound;
  if (err == ERROR_FILE_EXISTS || err == ERROR_ALREADY_EXISTS) {
    kind = IoStatus::Kind::AlreadyExists;
  }
  return IoStatus::failure(systemText(err), kind);
}

IoStatus lastFailure() {
  // The code is read before failure() runs, because FormatMessageA may set a new one.
  return failure(GetLastError());
}

// The C runtime's calls report through errno.
IoStatus errnoFailure(int err) {
  // There is no AlreadyExists case: the errors passed here come from _wfopen and fread, and
  // neither open mode in use insists on a new file.
  return IoStatus::failure(std::strerror(err),
                           err == ENOENT ? IoStatus::Kind::NotFound : IoStatus::Kind::Other);
}

class StdioFile : public SequentialFile {
 public:
  // Takes ownership of f, which must not be null.
  explicit StdioFile(std::FILE* f) : f_(f) {}
  ~StdioFile() override { std::fclose(f_); }
  StdioFile(const StdioFile&) = delete;
  StdioFile& operator=(const StdioFile&) = delete;

  IoStatus read(char* buf, std::size_t n, std::size_t& got) override {
    errno = 0;  // so a failed read is not blamed on an older error
    // A short count with no stream error is the end of the file and returns success, with got = 0
    // once nothing is left.
    got = std::fread(buf, 1, n, f_);
    // fread does not set errno on every platform; name the failure anyway.
    if (got < n && std::ferror(f_)) {
      return errno != 0 ? errnoFailure(errno) : IoStatus::failure("read error");
    }
    return {};
  }

 private:
  std::FILE* f_;
};

// Owns one handle; INVALID_HANDLE_VALUE marks it as closed. The handle has a single file pointer,
// moved by reads and writes alike, so readAt, append and truncate each position it before they
// act.
class HandleFile : public WritableFile {
 public:
  explicit HandleFile(HANDLE h) : h_(h) {}
  ~HandleFile() override {
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
  }
  HandleFile(const HandleFile&) = delete;
  HandleFile& operator=(const HandleFile&) = delete;

  IoStatus size(std::uint64_t& out) override {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(h_, &size)) return lastFailure();
    out = static_cast<std::uint64_t>(size.QuadPart);
    return {};
  }
  IoStatus readAt(std::uint64_t offset, char* buf, std::size_t n, std::size_t& got) override {
    if (!seek(offset, FILE_BEGIN)) return lastFailure();
    // Reading at or past the end succeeds with done = 0.
    DWORD done = 0;
    if (!ReadFile(h_, buf, static_cast<DWORD>(std::min<std::size_t>(n, 1u << 30)), &done,
                  nullptr)) {
      return lastFailure();
    }
    got = done;
    return {};
  }
  IoStatus append(std::string_view bytes) override {
    // The handle is not opened in an append mode, and an earlier readAt may have left the pointer
    // anywhere. One seek is enough: each WriteFile moves the pointer past what it wrote.
    if (!seek(0, FILE_END)) return lastFailure();
    while (!bytes.empty()) {
      // WriteFile counts in 32 bits, so a longer block goes out in pieces of at most 1 GiB: 2.5
      // GiB takes writes of 1, 1 and 0.5.
      const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
      DWORD done = 0;
      if (!WriteFile(h_, bytes.data(), want, &done, nullptr)) return lastFailure();
      bytes.remove_prefix(done);
    }
    return {};
  }
  IoStatus truncate(std::uint64_t size) override {
    // SetEndOfFile cuts at the file pointer, so the seek decides the new size.
    if (!seek(size, FILE_BEGIN) || !SetEndOfFile(h_)) return lastFailure();
    return {};
  }
  // FlushFileBuffers needs write access, which both openAppendable and createNew request.
  IoStatus sync() override { return FlushFileBuffers(h_) ? IoStatus() : lastFailure(); }
  IoStatus close() override {
    HANDLE h = h_;
    // Cleared before the result is known, so the destructor does not close the handle a second
    // time.
    h_ = INVALID_HANDLE_VALUE;
    return CloseHandle(h) ? IoStatus() : lastFailure();
  }

 private:
  // On false the reason is still in GetLastError() for the caller to report.
  bool seek(std::uint64_t offset, DWORD from) {
    LARGE_INTEGER at{};
    at.QuadPart = static_cast<LONGLONG>(offset);
    return SetFilePointerEx(h_, at, nullptr, from) != 0;
  }

  HANDLE h_;
};

}  // namespace

IoStatus WindowsFileSystem::openSequential(const std::string& path, bool createIfMissing,
                                           std::unique_ptr<SequentialFile>& out) {
  const std::wstring wide = widenPath(path);
  std::FILE* f = _wfopen(wide.c_str(), L"rb");
  if (f == nullptr && errno == ENOENT && createIfMissing) {
    // Append mode creates the file and never truncates one that appeared meanwhile.
    std::FILE* created = _wfopen(wide.c_str(), L"ab");
    if (created == nullptr) return errnoFailure(errno);
    std::fclose(created);
    f = _wfopen(wide.c_str(), L"rb");
  }
  if (f == nullptr) return errnoFailure(errno);
  out = std::make_unique<StdioFile>(f);
  return {};
}

IoStatus WindowsFileSystem::openAppendable(const std::string& path,
                                           std::unique_ptr<WritableFile>& out, bool& created) {
  // OPEN_ALWAYS opens or creates in one step. Sharing is for reading only: while this handle is
  // open, another open for writing fails, and so does renaming or deleting the file.
  HANDLE h = CreateFileW(widenPath(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                         nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return lastFailure();
  // A successful OPEN_ALWAYS still sets ERROR_ALREADY_EXISTS when the file was there, so this must
  // be read before any other system call.
  created = GetLastError() != ERROR_ALREADY_EXISTS;
  out = std::make_unique<HandleFile>(h);
  return {};
}

// CREATE_NEW fails with AlreadyExists if the path is taken. Share mode 0 shuts out every other
// open until the file is closed, so close it before renaming it.
IoStatus WindowsFileSystem::createNew(const std::string& path, const std::string&,
                                      std::unique_ptr<WritableFile>& out) {
  // A new file inherits the folder's access rules, as the old log did.
  HANDLE h = CreateFileW(widenPath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return lastFailure();
  out = std::make_unique<HandleFile>(h);
  return {};
}

IoStatus WindowsFileSystem::renameReplacing(const std::string& from, const std::string& to) {
  // Write-through: returns only once the rename is on disk.
  if (!MoveFileExW(widenPath(from).c_str(), widenPath(to).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    // Copying is not allowed by the flags, so a move to another volume ends here too.
    return lastFailure();
  }
  return {};
}

IoStatus WindowsFileSystem::removeFile(const std::string& path) {
  // Fails while the file is open through one of the HandleFile wrappers, which do not share
  // deletion.
  if (!DeleteFileW(widenPath(path).c_str())) return lastFailure();
  return {};
}

IoStatus WindowsFileSystem::syncFolder(const std::string&) {
  // NTFS journals its directory entries, and renames are written through:
  // there is no folder to flush.
  return {};
}

IoStatus WindowsFileSystem::listFolder(const std::string& folder, std::vector<FolderEntry>& out) {
  out.clear();
  std::wstring pattern = widenPath(folder);
  // "C:\logs" becomes "C:\logs\*". A bare "C:" becomes "C:*", the current folder of that drive; an
  // added backslash would list the root instead.
  if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/' &&
      pattern.back() != L':') {
    pattern += L'\\';
  }
  pattern += L'*';
  WIN32_FIND_DATAW found{};
  HANDLE h = FindFirstFileW(pattern.c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD err = GetLastError();
    // A missing folder gives ERROR_PATH_NOT_FOUND instead and is reported as NotFound.
    return err == ERROR_FILE_NOT_FOUND ? IoStatus() : failure(err);  // an empty drive root
  }
  // An entry with any of these attributes is not regular. Symbolic links are reparse points, so
  // they are left out as well.
  constexpr DWORD kNotPlain =
      FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
  DWORD err = ERROR_NO_MORE_FILES;
  for (;;) {
    // FindFirstFileW has already delivered the first entry, so each pass handles an entry before
    // asking for the next.
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") {
      out.push_back({narrowPath(name), (found.dwFileAttributes & kNotPlain) == 0});
    }
    if (!FindNextFileW(h, &found)) {
      // Saved before FindClose can change it. Any code but ERROR_NO_MORE_FILES means the listing
      // broke off, with out only partly filled.
      err = GetLastError();
      break;
    }
  }
  FindClose(h);
  if (err != ERROR_NO_MORE_FILES) return failure(err);
  return {};
}

bool WindowsFileSystem::processRunning(ProcessId pid) {
  // Asks for the narrowest query right, which is enough to read the exit code.
  HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (h == nullptr) {
    // No such process; any other refusal (a protected process) means it exists.
    return GetLastError() != ERROR_INVALID_PARAMETER;
  }
  // A handle can outlive its process; an exit code tells them apart.
  DWORD code = 0;
  // If the exit code cannot be read, the process counts as running.
  const bool running = !GetExitCodeProcess(h, &code) || code == STILL_ACTIVE;
  CloseHandle(h);
  return running;
}

ProcessId WindowsFileSystem::processId() {
  return GetCurrentProcessId();
}

FileSystem& platformFileSystem() {
  // Built on the first call and kept until the program ends; callers must not delete it.
  static WindowsFileSystem fs;
  return fs;
}

}  // namespace buzz
