#pragma once

// A file system for tests that fails exactly the call it is told to: the n-th
// call of one primitive, with the error text a real system would give. Every
// other call goes to the platform's own file system, so the files on disk are
// real. A failed append can first write part of its bytes, as a disk that
// fills up mid-line does.

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/FileSystem.h"

namespace buzz::testing {

class FaultyFileSystem : public buzz::FileSystem {
 public:
  enum class Op {
    OpenSequential,
    Read,
    OpenAppendable,
    CreateNew,
    Size,
    ReadAt,
    Append,
    Truncate,
    Sync,
    Close,
    Rename,
    Remove,
    SyncFolder,
    ListFolder,
  };
  static constexpr std::size_t kOps = static_cast<std::size_t>(Op::ListFolder) + 1;

  explicit FaultyFileSystem(buzz::FileSystem& real = buzz::platformFileSystem()) : real_(real) {}

  // The n-th call of op from now on (1 is the next one) fails with text.
  // Append writes its first appendKeeps bytes before failing.
  void failNth(Op op, int n, std::string text,
               buzz::IoStatus::Kind kind = buzz::IoStatus::Kind::Other,
               std::size_t appendKeeps = 0) {
    Fault& f = faults_[index(op)];
    f.at = calls(op) + n;
    f.text = std::move(text);
    f.kind = kind;
    f.appendKeeps = appendKeeps;
  }
  void failNext(Op op, std::string text) { failNth(op, 1, std::move(text)); }

  int calls(Op op) const { return calls_[index(op)]; }

  // Called with each primitive and its path (files: the path they were
  // opened with) before it runs, so a test can look at the disk right then.
  std::function<void(Op, const std::string&)> beforeCall;

  buzz::IoStatus openSequential(const std::string& path, bool createIfMissing,
                                std::unique_ptr<buzz::SequentialFile>& out) override {
    if (auto s = enter(Op::OpenSequential, path); !s.ok()) return s;
    std::unique_ptr<buzz::SequentialFile> f;
    auto s = real_.openSequential(path, createIfMissing, f);
    if (s.ok()) out = std::make_unique<Sequential>(*this, path, std::move(f));
    return s;
  }
  buzz::IoStatus openAppendable(const std::string& path, std::unique_ptr<buzz::WritableFile>& out,
                                bool& created) override {
    if (auto s = enter(Op::OpenAppendable, path); !s.ok()) return s;
    std::unique_ptr<buzz::WritableFile> f;
    auto s = real_.openAppendable(path, f, created);
    if (s.ok()) out = std::make_unique<Writable>(*this, path, std::move(f));
    return s;
  }
  buzz::IoStatus createNew(const std::string& path, const std::string& permissionsOf,
                           std::unique_ptr<buzz::WritableFile>& out) override {
    if (auto s = enter(Op::CreateNew, path); !s.ok()) return s;
    std::unique_ptr<buzz::WritableFile> f;
    auto s = real_.createNew(path, permissionsOf, f);
    if (s.ok()) out = std::make_unique<Writable>(*this, path, std::move(f));
    return s;
  }
  buzz::IoStatus renameReplacing(const std::string& from, const std::string& to) override {
    if (auto s = enter(Op::Rename, from); !s.ok()) return s;
    return real_.renameReplacing(from, to);
  }
  buzz::IoStatus removeFile(const std::string& path) override {
    if (auto s = enter(Op::Remove, path); !s.ok()) return s;
    return real_.removeFile(path);
  }
  buzz::IoStatus syncFolder(const std::string& folder) override {
    if (auto s = enter(Op::SyncFolder, folder); !s.ok()) return s;
    return real_.syncFolder(folder);
  }
  buzz::IoStatus listFolder(const std::string& folder,
                            std::vector<buzz::FolderEntry>& out) override {
    if (auto s = enter(Op::ListFolder, folder); !s.ok()) return s;
    return real_.listFolder(folder, out);
  }
  bool processRunning(buzz::ProcessId pid) override { return real_.processRunning(pid); }
  buzz::ProcessId processId() override { return real_.processId(); }

 private:
  struct Fault {
    int at = 0;  // 0: none
    std::string text;
    buzz::IoStatus::Kind kind = buzz::IoStatus::Kind::Other;
    std::size_t appendKeeps = 0;
  };

  static std::size_t index(Op op) { return static_cast<std::size_t>(op); }

  // Counts the call; the failure it is to return, or success.
  buzz::IoStatus enter(Op op, const std::string& path) {
    if (beforeCall) beforeCall(op, path);
    Fault& f = faults_[index(op)];
    if (++calls_[index(op)] != f.at) return {};
    f.at = 0;
    return buzz::IoStatus::failure(f.text, f.kind);
  }

  class Sequential : public buzz::SequentialFile {
   public:
    Sequential(FaultyFileSystem& fs, std::string path, std::unique_ptr<buzz::SequentialFile> f)
        : fs_(fs), path_(std::move(path)), f_(std::move(f)) {}
    buzz::IoStatus read(char* buf, std::size_t n, std::size_t& got) override {
      if (auto s = fs_.enter(Op::Read, path_); !s.ok()) return s;
      return f_->read(buf, n, got);
    }

   private:
    FaultyFileSystem& fs_;
    std::string path_;
    std::unique_ptr<buzz::SequentialFile> f_;
  };

  class Writable : public buzz::WritableFile {
   public:
    Writable(FaultyFileSystem& fs, std::string path, std::unique_ptr<buzz::WritableFile> f)
        : fs_(fs), path_(std::move(path)), f_(std::move(f)) {}
    buzz::IoStatus size(std::uint64_t& out) override {
      if (auto s = fs_.enter(Op::Size, path_); !s.ok()) return s;
      return f_->size(out);
    }
    buzz::IoStatus readAt(std::uint64_t offset, char* buf, std::size_t n,
                          std::size_t& got) override {
      if (auto s = fs_.enter(Op::ReadAt, path_); !s.ok()) return s;
      return f_->readAt(offset, buf, n, got);
    }
    buzz::IoStatus append(std::string_view bytes) override {
      const std::size_t keeps = fs_.faults_[index(Op::Append)].appendKeeps;
      if (auto s = fs_.enter(Op::Append, path_); !s.ok()) {
        if (keeps > 0) static_cast<void>(f_->append(bytes.substr(0, keeps)));
        return s;
      }
      return f_->append(bytes);
    }
    buzz::IoStatus truncate(std::uint64_t size) override {
      if (auto s = fs_.enter(Op::Truncate, path_); !s.ok()) return s;
      return f_->truncate(size);
    }
    buzz::IoStatus sync() override {
      if (auto s = fs_.enter(Op::Sync, path_); !s.ok()) return s;
      return f_->sync();
    }
    buzz::IoStatus close() override {
      // The file is closed whatever the result, as a real close leaves it.
      auto s = fs_.enter(Op::Close, path_);
      auto real = f_->close();
      return s.ok() ? real : s;
    }

   private:
    FaultyFileSystem& fs_;
    std::string path_;
    std::unique_ptr<buzz::WritableFile> f_;
  };

  buzz::FileSystem& real_;
  std::array<Fault, kOps> faults_{};
  std::array<int, kOps> calls_{};
};

}  // namespace buzz::testing
