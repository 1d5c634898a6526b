#include "log/StaleSaveFiles.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "log/ScoreLogError.h"
#include "log/ScoreLogFormat.h"
#include "platform/FileSystem.h"
#include "platform/PathParts.h"

namespace buzz {
namespace {

// Digits as std::to_string writes them: a lone 0, or no leading zero.
bool isPlainNumber(std::string_view s) {
  if (s.empty() || (s.size() > 1 && s[0] == '0')) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The pid of a save's new file of the log logName, or nothing when name is
// any other file's.
std::optional<ProcessId> savingPid(std::string_view name, std::string_view logName) {
  if (name.substr(0, logName.size()) != logName) return std::nullopt;
  name.remove_prefix(logName.size());
  if (name.substr(0, kSavingInfix.size()) != kSavingInfix) return std::nullopt;
  name.remove_prefix(kSavingInfix.size());
  const auto dot = name.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  const std::string_view pid = name.substr(0, dot);
  if (!isPlainNumber(pid) || !isPlainNumber(name.substr(dot + 1)) || pid == "0") {
    return std::nullopt;
  }
  constexpr std::uint64_t kMax = std::numeric_limits<ProcessId>::max();
  if (pid.size() > std::numeric_limits<ProcessId>::digits10 + 1) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : pid) value = value * 10 + static_cast<std::uint64_t>(c - '0');
  if (value > kMax) return std::nullopt;
  return static_cast<ProcessId>(value);
}

}  // namespace

std::size_t removeStaleSaveFiles(FileSystem& fs, const std::string& logPath) {
  const PathParts parts = PathParts::of(logPath);
  if (parts.name.empty()) return 0;  // a folder, not a log: nothing can be its save
  std::vector<FolderEntry> entries;
  if (const IoStatus s = fs.listFolder(parts.folder, entries); !s.ok()) {
    throw ScoreLogError(logPath, "cannot list its folder: " + s.text());
  }
  const ProcessId self = fs.processId();
  const std::string prefix = logPath.substr(0, logPath.size() - parts.name.size());
  std::size_t removed = 0;
  for (const FolderEntry& e : entries) {
    if (!e.regularFile) continue;  // a save only ever makes plain files
    const auto pid = savingPid(e.name, parts.name);
    if (!pid || *pid == self || fs.processRunning(*pid)) continue;
    if (fs.removeFile(prefix + e.name).ok()) ++removed;
  }
  return removed;
}

}  // namespace buzz
