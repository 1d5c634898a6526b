#pragma once

// A file system held in memory, for tests and benchmarks that drive the whole
// console without touching the disk. Paths are plain keys; a path's folder is
// what PathParts says. Appends can be made to fail on demand, as a log that
// cannot be opened does.

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/PathParts.h"

namespace buzz::testing {

class MemoryFileSystem : public FileSystem {
 public:
  // Asked before every opening for append; true fails it with "Permission denied".
  std::function<bool(const std::string& path)> failAppend;
  std::map<std::string, std::string> files;
  std::set<ProcessId> running{4242};

  IoStatus openSequential(const std::string& path, bool createIfMissing,
                          std::unique_ptr<SequentialFile>& out) override {
    auto it = files.find(path);
    if (it == files.end()) {
      if (!createIfMissing)
        return IoStatus::failure("No such file or directory", IoStatus::Kind::NotFound);
      it = files.emplace(path, std::string()).first;
    }
    out = std::make_unique<Reader>(it->second);
    return {};
  }

  IoStatus openAppendable(const std::string& path, std::unique_ptr<WritableFile>& out,
                          bool& created) override {
    if (failAppend && failAppend(path)) return IoStatus::failure("Permission denied");
    created = files.find(path) == files.end();
    out = std::make_unique<Writer>(files[path]);
    return {};
  }

  IoStatus createNew(const std::string& path, const std::string&,
                     std::unique_ptr<WritableFile>& out) override {
    if (files.count(path) != 0)
      return IoStatus::failure("File exists", IoStatus::Kind::AlreadyExists);
    out = std::make_unique<Writer>(files[path]);
    return {};
  }

  IoStatus renameReplacing(const std::string& from, const std::string& to) override {
    auto it = files.find(from);
    if (it == files.end())
      return IoStatus::failure("No such file or directory", IoStatus::Kind::NotFound);
    std::string bytes = std::move(it->second);
    files.erase(it);
    files[to] = std::move(bytes);
    return {};
  }

  IoStatus removeFile(const std::string& path) override {
    if (files.erase(path) == 0)
      return IoStatus::failure("No such file or directory", IoStatus::Kind::NotFound);
    return {};
  }

  IoStatus syncFolder(const std::string&) override { return {}; }

  IoStatus listFolder(const std::string& folder, std::vector<FolderEntry>& out) override {
    out.clear();
    for (const auto& [path, bytes] : files) {
      const PathParts parts = PathParts::of(path);
      if (parts.folder == folder) out.push_back({parts.name, true});
    }
    return {};
  }

  bool processRunning(ProcessId pid) override { return running.count(pid) != 0; }
  ProcessId processId() override { return 4242; }

 private:
  // Reads the bytes as they were when the file was opened.
  class Reader : public SequentialFile {
   public:
    explicit Reader(std::string bytes) : bytes_(std::move(bytes)) {}
    IoStatus read(char* buf, std::size_t n, std::size_t& got) override {
      got = std::min(n, bytes_.size() - at_);
      if (got > 0) std::memcpy(buf, bytes_.data() + at_, got);
      at_ += got;
      return {};
    }

   private:
    std::string bytes_;
    std::size_t at_ = 0;
  };

  // Writes straight into the map's entry, which outlives the file here.
  class Writer : public WritableFile {
   public:
    explicit Writer(std::string& bytes) : bytes_(bytes) {}
    IoStatus size(std::uint64_t& out) override {
      out = bytes_.size();
      return {};
    }
    IoStatus readAt(std::uint64_t offset, char* buf, std::size_t n, std::size_t& got) override {
      got = offset >= bytes_.size() ? 0 : std::min<std::size_t>(n, bytes_.size() - offset);
      if (got > 0) std::memcpy(buf, bytes_.data() + offset, got);
      return {};
    }
    IoStatus append(std::string_view b) override {
      bytes_.append(b);
      return {};
    }
    IoStatus truncate(std::uint64_t size) override {
      bytes_.resize(static_cast<std::size_t>(size));
      return {};
    }
    IoStatus sync() override { return {}; }
    IoStatus close() override { return {}; }

   private:
    std::string& bytes_;
  };
};

}  // namespace buzz::testing
