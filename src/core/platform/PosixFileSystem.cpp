/*
 * Carries out the file-system interface with POSIX calls and turns a failed call's errno into an
 * IoStatus. The opening methods hand back owning wrappers through out: a stdio stream for reading
 * forward, a descriptor for writing. errno is the only link between a failed call and its report,
 * so it has to be read before another call can change it. Replacing a file durably takes several
 * methods in order: createNew, then append, sync and close on the new file, then renameReplacing,
 * then syncFolder on the folder holding the name.
 */
#include "platform/PosixFileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace buzz {
namespace {

// Takes the code as an argument so that a caller can save errno before cleaning up, as listFolder
// does around closedir. A full disk (ENOSPC) becomes Other, told apart by its text alone.
IoStatus failure(int err) {
  const auto kind = err == ENOENT   ? IoStatus::Kind::NotFound
                    : err == EEXIST ? IoStatus::Kind::AlreadyExists
                                    : IoStatus::Kind::Other;
  return IoStatus::failure(std::strerror(err), kind);
}

IoStatus lastFailure() {
  return failure(errno);
}

// A signal can interrupt fsync, so EINTR starts it again. Any other error leaves errno set for the
// caller's lastFailure().
bool syncFd(int fd) {
  while (::fsync(fd) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

// stdio, as the replay has always read: one fread per chunk.
class StdioFile : public SequentialFile {
 public:
  // Takes ownership of f, which must not be null: the destructor passes it to fclose unchecked.
  explicit StdioFile(std::FILE* f) : f_(f) {}
  ~StdioFile() override { std::fclose(f_); }
  StdioFile(const StdioFile&) = delete;
  StdioFile& operator=(const StdioFile&) = delete;

  IoStatus read(char* buf, std::size_t n, std::size_t& got) override {
    errno = 0;  // so a failed read is not blamed on an older error
    // fread gathers short reads itself, so a short count means the end or an error, and ferror
    // tells which. With 10 bytes left and n = 4, three calls give 4, 4 and 2.
    got = std::fread(buf, 1, n, f_);
    // fread does not set errno on every platform; name the failure anyway.
    if (got < n && std::ferror(f_)) {
      return errno != 0 ? lastFailure() : IoStatus::failure("read error");
    }
    return {};
  }

 private:
  std::FILE* f_;
};

// Owns one descriptor, of a file or, in syncFolder, of a folder; -1 marks it as closed.
class FdFile : public WritableFile {
 public:
  explicit FdFile(int fd) : fd_(fd) {}
  ~FdFile() override {
    if (fd_ >= 0) ::close(fd_);
  }
  FdFile(const FdFile&) = delete;
  FdFile& operator=(const FdFile&) = delete;

  IoStatus size(std::uint64_t& out) override {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return lastFailure();
    out = static_cast<std::uint64_t>(st.st_size);
    return {};
  }
  IoStatus readAt(std::uint64_t offset, char* buf, std::size_t n, std::size_t& got) override {
    // pread takes its own offset and leaves the descriptor's position alone. At or past the end it
    // reads 0 bytes, which is a success.
    const ssize_t r = ::pread(fd_, buf, n, static_cast<off_t>(offset));
    if (r < 0) return lastFailure();
    got = static_cast<std::size_t>(r);
    return {};
  }
  IoStatus append(std::string_view bytes) override {
    while (!bytes.empty()) {
      // write may take fewer bytes than asked: if it takes 60 of 100, the loop goes on with the
      // other 40. Under O_APPEND each write lands at the current end; a descriptor from createNew
      // lacks that flag and simply continues from its own position, which starts at 0.
      const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        return lastFailure();
      }
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
  }
  IoStatus truncate(std::uint64_t size) override {
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) return lastFailure();
    return {};
  }
  IoStatus sync() override { return syncFd(fd_) ? IoStatus() : lastFailure(); }
  IoStatus close() override {
    const int fd = fd_;
    // Cleared before the result is known, so the destructor cannot close the same number again
    // after it may have gone to another file.
    fd_ = -1;
    return ::close(fd) == 0 ? IoStatus() : lastFailure();
  }

 private:
  int fd_;
};

}  // namespace

IoStatus PosixFileSystem::openSequential(const std::string& path, bool createIfMissing,
                                         std::unique_ptr<SequentialFile>& out) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr && errno == ENOENT && createIfMissing) {
    // Append mode creates the file and never truncates one that appeared meanwhile.
    std::FILE* created = std::fopen(path.c_str(), "ab");
    if (created == nullptr) return lastFailure();
    std::fclose(created);
    f = std::fopen(path.c_str(), "rb");
  }
  if (f == nullptr) return lastFailure();
  out = std::make_unique<StdioFile>(f);
  return {};
}

IoStatus PosixFileSystem::openAppendable(const std::string& path,
                                         std::unique_ptr<WritableFile>& out, bool& created) {
  created = false;
  int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) {
    // O_EXCL lets only one caller create the file, so created is true for that caller alone.
    // O_CREAT without it would not tell a new file from an old one.
    fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      created = true;
    } else if (errno == EEXIST) {  // made by someone else in between
      fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CLOEXEC);
    }
  }
  // Also reached when the file vanishes again before the third open; the caller then gets
  // NotFound.
  if (fd < 0) return lastFailure();
  out = std::make_unique<FdFile>(fd);
  return {};
}

IoStatus PosixFileSystem::createNew(const std::string& path, const std::string& permissionsOf,
                                    std::unique_ptr<WritableFile>& out) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return lastFailure();
  struct stat old {};
  // fchmod is not subject to the umask: under umask 022 the open gives 0644, and an old mode of
  // 0660 is still restored in full. If permissionsOf cannot be examined, the mode from open stays.
  if (::stat(permissionsOf.c_str(), &old) == 0) {
    if (::fchmod(fd, old.st_mode & 07777) != 0) {
      // Not fatal: the content is what matters.
    }
  }
  out = std::make_unique<FdFile>(fd);
  return {};
}

IoStatus PosixFileSystem::renameReplacing(const std::string& from, const std::string& to) {
  // Both paths must be on one file system; otherwise rename fails with EXDEV, reported as Other.
  if (std::rename(from.c_str(), to.c_str()) != 0) return lastFailure();
  return {};
}

IoStatus PosixFileSystem::removeFile(const std::string& path) {
  if (::unlink(path.c_str()) != 0) return lastFailure();
  return {};
}

// A new directory entry is durable only once the folder itself is synced.
IoStatus PosixFileSystem::syncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return lastFailure();
  // The wrapper closes the descriptor on return, after the status has already copied the error
  // text.
  FdFile dir(fd);
  return dir.sync();
}

IoStatus PosixFileSystem::listFolder(const std::string& folder, std::vector<FolderEntry>& out) {
  out.clear();
  DIR* d = ::opendir(folder.c_str());
  if (d == nullptr) return lastFailure();
  for (;;) {
    // readdir returns null both at the end and on an error, and only errno tells them apart. It is
    // cleared on each pass because the loop body may set it.
    errno = 0;
    const dirent* e = ::readdir(d);
    if (e == nullptr) break;
    const std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    bool regular = e->d_type == DT_REG;
    if (e->d_type == DT_UNKNOWN) {  // some file systems leave the type to a stat
      struct stat st {};
      // A symbolic link is not followed, so it counts as not regular, just as DT_LNK does above.
      // An entry that cannot be examined counts the same way.
      regular =
          ::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
    }
    out.push_back({std::string(name), regular});
  }
  // Saved first, since closedir may overwrite it. After a failure out keeps the entries read so
  // far.
  const int err = errno;
  ::closedir(d);
  if (err != 0) return failure(err);
  return {};
}

bool PosixFileSystem::processRunning(ProcessId pid) {
  // 0 and the values pid_t turns negative would name process groups.
  if (pid == 0 || pid > static_cast<ProcessId>(INT_MAX)) return false;
  // Signal 0 delivers nothing; kill only checks that the process exists and may be signalled.
  if (::kill(static_cast<pid_t>(pid), 0) == 0) return true;
  // EPERM: it runs under another user. Only ESRCH says it does not run.
  return errno != ESRCH;
}

ProcessId PosixFileSystem::processId() {
  return static_cast<ProcessId>(::getpid());
}

FileSystem& platformFileSystem() {
  // Built on the first call and kept until the program ends; callers borrow the reference.
  static PosixFileSystem fs;
  return fs;
}

}  // namespace buzz
