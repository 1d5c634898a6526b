#include "log/LogLineReader.h"

#include <cerrno>
#include <cstring>

#include "log/ScoreLogError.h"

#ifdef _WIN32
#include "platform/WidePath.h"
#endif

namespace buzz {
namespace {

#ifdef _WIN32
std::FILE* openFile(const std::string& path, const wchar_t* mode) {
  return _wfopen(widenPath(path).c_str(), mode);
}
#define BUZZ_MODE(m) L##m
#else
std::FILE* openFile(const std::string& path, const char* mode) {
  return std::fopen(path.c_str(), mode);
}
#define BUZZ_MODE(m) m
#endif

std::string errnoText(int err) {
  return std::strerror(err);
}

void dropTrailingCr(std::string_view& line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
}

}  // namespace

LogLineReader::LogLineReader(std::string path, IfMissing ifMissing, std::size_t maxLineBytes)
    : path_(std::move(path)),
      maxLine_(maxLineBytes),
      keepLimit_(keepLimitFor(maxLineBytes)),
      chunk_(kChunkBytes) {
  file_ = openFile(path_, BUZZ_MODE("rb"));
  if (file_ == nullptr && errno == ENOENT && ifMissing == IfMissing::Create) {
    // Append mode creates the file and never truncates one that appeared meanwhile.
    std::FILE* created = openFile(path_, BUZZ_MODE("ab"));
    if (created == nullptr) throw ScoreLogError(path_, errnoText(errno));
    std::fclose(created);
    file_ = openFile(path_, BUZZ_MODE("rb"));
  }
  if (file_ == nullptr) throw ScoreLogError(path_, errnoText(errno));
}

LogLineReader::LogLineReader(std::FILE* file, std::string name, std::size_t maxLineBytes,
                             std::size_t chunkBytes)
    : path_(std::move(name)),
      file_(file),
      maxLine_(maxLineBytes),
      keepLimit_(keepLimitFor(maxLineBytes)),
      chunk_(chunkBytes == 0 ? 1 : chunkBytes) {
  if (file_ == nullptr) throw ScoreLogError(path_, "no stream to read");
}

std::size_t LogLineReader::keepLimitFor(std::size_t maxLineBytes) {
  // One byte more than the limit may be held: it can be the CR of the line end.
  return maxLineBytes == std::numeric_limits<std::size_t>::max() ? maxLineBytes : maxLineBytes + 1;
}

LogLineReader::~LogLineReader() {
  if (file_ != nullptr) std::fclose(file_);
}

bool LogLineReader::refill() {
  if (eof_) return false;
  errno = 0;  // so a failed read is not blamed on an older error
  const std::size_t n = std::fread(chunk_.data(), 1, chunk_.size(), file_);
  if (n < chunk_.size()) {
    // fread does not set errno on every platform; name the failure anyway.
    if (std::ferror(file_))
      throw ScoreLogError(path_, errno != 0 ? errnoText(errno) : "read error");
    eof_ = true;
  }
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
