#pragma once

#include "platform/FileSystem.h"

namespace buzz {

// The file system on POSIX systems: stdio for reading, descriptors opened with
// O_CLOEXEC for writing, fsync for durability, rename(2) for the atomic
// replace, kill(pid, 0) for the process check. Failures carry strerror's text.
// Built on POSIX only.
class PosixFileSystem : public FileSystem {
 public:
  IoStatus openSequential(const std::string& path, bool createIfMissing,
                          std::unique_ptr<SequentialFile>& out) override;
  IoStatus openAppendable(const std::string& path, std::unique_ptr<WritableFile>& out,
                          bool& created) override;
  IoStatus createNew(const std::string& path, const std::string& permissionsOf,
                     std::unique_ptr<WritableFile>& out) override;
  IoStatus renameReplacing(const std::string& from, const std::string& to) override;
  IoStatus removeFile(const std::string& path) override;
  IoStatus syncFolder(const std::string& folder) override;
  IoStatus listFolder(const std::string& folder, std::vector<FolderEntry>& out) override;
  bool processRunning(ProcessId pid) override;
  ProcessId processId() override;
};

}  // namespace buzz
