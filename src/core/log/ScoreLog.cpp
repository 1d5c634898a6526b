/*
 * Turns team rows and editor text into the score log's bytes and hands them to the durable append
 * or replace. Both public append calls build complete lines first and meet in appendBytes, which
 * remembers what was written and where. Reading and saving convert between the file's Windows-1251
 * and the editor's UTF-8.
 */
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
#include "text/Cp1251.h"

namespace buzz {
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
  // Both members change only once the append has returned, so a throw leaves them describing the
  // previous one.
  startOfLastAppend_ = appendDurably(fs_, path_, bytes, kLineEnd, beforeWrite);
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
  return cp1251ToUtf8(text);
}

std::string ScoreLog::fileBytesFromEditorText(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  while (!text.empty()) {
    const auto pair = text.find(kLineEnd);
    const std::string_view line = pair == std::string_view::npos ? text : text.substr(0, pair);
    for (char c : line) {
      // The split above took out every CR LF pair, so an LF here stands alone: a, LF, b becomes a,
      // CR LF, b, CR LF.
      if (c == '\n') out += '\r';
      out += c;
    }
    out += kLineEnd;
    // A last piece may have no CR LF to skip; min keeps the removal within text, since removing
    // more is undefined.
    text.remove_prefix(std::min(text.size(), line.size() + kLineEnd.size()));
  }
  return out;
}

std::uint64_t ScoreLog::saveText(std::string_view editorText) {
  const auto encoded = utf8ToCp1251(editorText);
  if (!encoded) throw ScoreLogError(path_, "the text holds a character Windows-1251 cannot store");
  const std::string bytes = fileBytesFromEditorText(*encoded);
  replaceFileDurably(fs_, path_, bytes);
  return bytes.size();
}

}  // namespace buzz
