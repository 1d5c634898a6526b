#include "log/LogLineReader.h"

#include <cstring>

#include "log/ScoreLogError.h"
#include "platform/FileSystem.h"
#include "platform/SequentialFile.h"

namespace buzz {
namespace {

void dropTrailingCr(std::string_view& line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
}

}  // namespace

LogLineReader::LogLineReader(FileSystem& fs, std::string path, IfMissing ifMissing,
                             std::size_t maxLineBytes)
    : path_(std::move(path)),
      maxLine_(maxLineBytes),
      keepLimit_(keepLimitFor(maxLineBytes)),
      chunk_(kChunkBytes) {
  const IoStatus s = fs.openSequential(path_, ifMissing == IfMissing::Create, file_);
  if (!s.ok()) throw ScoreLogError(path_, s.text());
}

LogLineReader::LogLineReader(std::unique_ptr<SequentialFile> file, std::string name,
                             std::size_t maxLineBytes, std::size_t chunkBytes)
    : path_(std::move(name)),
      file_(std::move(file)),
      maxLine_(maxLineBytes),
      keepLimit_(keepLimitFor(maxLineBytes)),
      chunk_(chunkBytes == 0 ? 1 : chunkBytes) {
  if (!file_) throw ScoreLogError(path_, "no file to read");
}

std::size_t LogLineReader::keepLimitFor(std::size_t maxLineBytes) {
  // One byte more than the limit may be held: it can be the CR of the line end.
  return maxLineBytes == std::numeric_limits<std::size_t>::max() ? maxLineBytes : maxLineBytes + 1;
}

LogLineReader::~LogLineReader() = default;

bool LogLineReader::refill() {
  if (eof_) return false;
  std::size_t n = 0;
  if (const IoStatus s = file_->read(chunk_.data(), chunk_.size(), n); !s.ok()) {
    throw ScoreLogError(path_, s.text());
  }
  if (n < chunk_.size()) eof_ = true;
  chunkOffset_ += end_;
  begin_ = 0;
  end_ = n;
  chunkHasNul_ = std::memchr(chunk_.data(), '\0', n) != nullptr;
  return n > 0;
}

LogLineReader::Result LogLineReader::next(std::string_view& line) {
  carry_.clear();
  mayHoldNul_ = true;    // lines pieced together from chunks are checked by the parser
  bool pending = false;  // bytes of a line seen, its end not yet
  bool tooLong = false;
  for (;;) {
    if (begin_ == end_ && !refill()) {
      if (!pending) return Result::End;
      ++lineNumber_;
      // No LF at the end of the file: a CR here is part of the line.
      if (tooLong || carry_.size() > maxLine_) return Result::TooLong;
      line = carry_;
      return Result::Line;
    }
    const char* start = chunk_.data() + begin_;
    const std::size_t avail = end_ - begin_;
    const void* lf = std::memchr(start, '\n', avail);
    const std::size_t take =
        lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - start) : avail;
    pending = true;
    if (!tooLong) {
      if (take > keepLimit_ - carry_.size()) {
        tooLong = true;
        carry_.clear();
        carry_.shrink_to_fit();
      } else if (lf != nullptr && carry_.empty()) {
        // The common case: the whole line lies inside the chunk, no copy.
        line = std::string_view(start, take);
        mayHoldNul_ = chunkHasNul_;
        begin_ += take + 1;
        ++lineNumber_;
        dropTrailingCr(line);
        if (line.size() > maxLine_) return Result::TooLong;
        return Result::Line;
      } else {
        carry_.append(start, take);
      }
    }
    if (lf == nullptr) {
      begin_ = end_;
      continue;
    }
    begin_ += take + 1;
    ++lineNumber_;
    if (tooLong) return Result::TooLong;
    line = carry_;
    dropTrailingCr(line);
    if (line.size() > maxLine_) return Result::TooLong;
    return Result::Line;
  }
}

}  // namespace buzz
