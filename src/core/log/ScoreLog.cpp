#include "log/ScoreLog.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "log/LogLine.h"
#include "log/LogLineReader.h"
#include "log/ScoreLogError.h"
#include "log/ScoreLogFormat.h"
#include "platform/FileSystem.h"
#include "platform/PathParts.h"

namespace buzz {
namespace {

// A new file for the rewrite is only ever created exclusively; a name left by
// an earlier crash (or in use by a second console) is passed over.
constexpr int kTempAttempts = 100;

void check(const IoStatus& s, const std::string& path, const std::string& what = "") {
  if (!s.ok()) throw ScoreLogError(path, what + s.text());
}

}  // namespace

ScoreLog::ScoreLog(std::string path, FileSystem& fs) : path_(std::move(path)), fs_(fs) {}

void ScoreLog::appendLogLine(int index, const TeamRecord& row) {
  std::string bytes = LogLine::format(index, row);
  bytes += kLineEnd;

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

void ScoreLog::saveText(std::string_view editorText) {
  const std::string bytes = fileBytesFromEditorText(editorText);
  const std::string stem =
      path_ + std::string(kSavingInfix) + std::to_string(fs_.processId()) + ".";
  std::unique_ptr<WritableFile> f;
  std::string tmp;
  for (int attempt = 0; attempt < kTempAttempts && !f; ++attempt) {
    tmp = stem + std::to_string(attempt);
    const IoStatus s = fs_.createNew(tmp, path_, f);
    if (!s.ok() && s.kind() != IoStatus::Kind::AlreadyExists) {
      throw ScoreLogError(path_, "cannot create " + tmp + ": " + s.text());
    }
  }
  if (!f) throw ScoreLogError(path_, "no free name for the new file beside it");

  IoStatus s = f->append(bytes);
  if (s.ok()) s = f->sync();
  if (s.ok()) s = f->close();
  if (s.ok()) s = fs_.renameReplacing(tmp, path_);
  if (!s.ok()) {
    f.reset();  // closed before the removal, which Windows needs
    static_cast<void>(fs_.removeFile(tmp));
    throw ScoreLogError(path_, s.text());
  }
  check(fs_.syncFolder(PathParts::of(path_).folder), path_, "cannot sync its folder: ");
}

}  // namespace buzz
