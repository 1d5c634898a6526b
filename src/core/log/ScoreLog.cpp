#include "log/ScoreLog.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "log/DurableFile.h"
#include "log/LogLine.h"
#include "log/LogLineReader.h"
#include "log/ScoreLogError.h"
#include "log/ScoreLogFormat.h"
#include "platform/FileSystem.h"
#include "platform/PathParts.h"

namespace buzz {
namespace {

void check(const IoStatus& s, const std::string& path, const std::string& what = "") {
  if (!s.ok()) throw ScoreLogError(path, what + s.text());
}

}  // namespace

ScoreLog::ScoreLog(std::string path, FileSystem& fs) : path_(std::move(path)), fs_(fs) {}

void ScoreLog::appendLogLine(int index, const TeamRecord& row) {
  std::string bytes = LogLine::format(index, row);
  bytes += kLineEnd;
  appendBytes(std::move(bytes), nullptr);
}

void ScoreLog::appendLogLines(const std::vector<std::pair<int, TeamRecord>>& rows,
                              const BeforeWrite& beforeWrite) {
  std::string bytes;
  for (const auto& [index, row] : rows) {
    bytes += LogLine::format(index, row);
    bytes += kLineEnd;
  }
  appendBytes(std::move(bytes), beforeWrite ? &beforeWrite : nullptr);
}

void ScoreLog::appendBytes(std::string bytes, const BeforeWrite* beforeWrite) {
  std::unique_ptr<WritableFile> f;
  bool created = false;
  check(fs_.openAppendable(path_, f, created), path_);
  std::uint64_t size = 0;
  check(f->size(size), path_);
  if (size > 0) {
    char last = 0;
    std::size_t got = 0;
    check(f->readAt(size - 1, &last, 1, got), path_);
    if (got == 1 && last != '\n') bytes.insert(0, kLineEnd);
  }
  // Told the exact bytes and where they go before any of them is written.
  if (beforeWrite != nullptr) (*beforeWrite)(size, bytes);
  if (const IoStatus written = f->append(bytes); !written.ok()) {
    // Cut a partial line back off so it cannot join the next one. Should the
    // cut fail too, the next append starts a fresh line anyway.
    static_cast<void>(f->truncate(size));
    throw ScoreLogError(path_, written.text());
  }
  check(f->sync(), path_);
  check(f->close(), path_);
  // A new directory entry is durable only once its folder is.
  if (created) {
    check(fs_.syncFolder(PathParts::of(path_).folder), path_, "cannot sync its folder: ");
  }
  startOfLastAppend_ = size;
  lastAppend_ = std::move(bytes);
}

std::string ScoreLog::readText() const {
  LogLineReader reader(fs_, path_, LogLineReader::IfMissing::Create);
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

std::uint64_t ScoreLog::saveText(std::string_view editorText) {
  const std::string bytes = fileBytesFromEditorText(editorText);
  replaceFileDurably(fs_, path_, bytes);
  return bytes.size();
}

}  // namespace buzz
