#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/IoStatus.h"
#include "platform/SequentialFile.h"
#include "platform/WritableFile.h"

namespace buzz {

using ProcessId = std::uint32_t;

struct FolderEntry {
  std::string name;          // UTF-8, no folder part
  bool regularFile = false;  // false for folders, links and devices
};

// The file operations of the score log, one primitive each, so that the log
// holds the logic and a test can fail exactly one step. Paths are UTF-8 on
// every platform. A failure is returned, never thrown, with the system's text.
// Implementations hold no state of their own: one instance may serve any
// number of logs.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens path for reading from its start. createIfMissing: when there is no
  // such file an empty one is created first (one that appears meanwhile is
  // never truncated). NotFound when it is missing and not to be created.
  virtual IoStatus openSequential(const std::string& path, bool createIfMissing,
                                  std::unique_ptr<SequentialFile>& out) = 0;

  // Opens path for reading and appending, creating it when missing; created
  // tells whether this call made it (its folder then needs a sync).
  virtual IoStatus openAppendable(const std::string& path, std::unique_ptr<WritableFile>& out,
                                  bool& created) = 0;

  // Creates path for writing; AlreadyExists when the name is taken, whatever
  // lies there. Where the platform has permission bits, the new file gets
  // those of permissionsOf when that file exists (best effort, never a failure).
  virtual IoStatus createNew(const std::string& path, const std::string& permissionsOf,
                             std::unique_ptr<WritableFile>& out) = 0;

  // Moves from over to in one step, replacing to.
  virtual IoStatus renameReplacing(const std::string& from, const std::string& to) = 0;

  virtual IoStatus removeFile(const std::string& path) = 0;

  // Makes the folder's entries (files created or renamed in it) durable.
  // Succeeds at once where the platform's own calls already did that.
  virtual IoStatus syncFolder(const std::string& folder) = 0;

  // The entries of folder, without "." and "..", in no particular order.
  virtual IoStatus listFolder(const std::string& folder, std::vector<FolderEntry>& out) = 0;

  // Whether pid is a process running on this machine now. When that cannot
  // be told (no right to ask), it counts as running.
  virtual bool processRunning(ProcessId pid) = 0;

  // This process's id.
  virtual ProcessId processId() = 0;
};

// The platform's own file system (PosixFileSystem or WindowsFileSystem), a
// stateless object that lives as long as the program.
FileSystem& platformFileSystem();

}  // namespace buzz
