#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace buzz {

class FileSystem;
class SequentialFile;

// Reads the score log one line at a time, in chunks, without holding the file
// whole. A line ends at LF; a CR directly before the LF belongs to the line
// end; a last line without LF still counts. Owns its open file, which is
// closed on destruction, so no handle outlives one operation.
class LogLineReader {
 public:
  enum class IfMissing { Create, Fail };
  // Bytes read from the file at a time.
  static constexpr std::size_t kChunkBytes = 256 * 1024;
  enum class Result { Line, TooLong, End };

  // Opens path on fs (not owned; it must outlive the reader) for reading.
  // IfMissing::Create creates an empty file first when none exists. Throws
  // ScoreLogError (path, cause) when it cannot. maxLineBytes: a longer line is
  // not kept; next() reports TooLong for it.
  LogLineReader(FileSystem& fs, std::string path, IfMissing ifMissing,
                std::size_t maxLineBytes = std::numeric_limits<std::size_t>::max());
  // Reads from a file already open (a MemoryFile, say), which the reader
  // takes over. name stands for it in errors. chunkBytes (at least 1) is how
  // much is read at a time. Throws ScoreLogError when file is null.
  LogLineReader(std::unique_ptr<SequentialFile> file, std::string name,
                std::size_t maxLineBytes = std::numeric_limits<std::size_t>::max(),
                std::size_t chunkBytes = kChunkBytes);
  ~LogLineReader();
  LogLineReader(const LogLineReader&) = delete;
  LogLineReader& operator=(const LogLineReader&) = delete;

  // Line: `line` holds the next line without its line end, valid until the
  // next call. TooLong: the line was longer than the limit and has been passed
  // over. End: no more lines. Throws ScoreLogError when reading fails.
  Result next(std::string_view& line);

  // False when the line last returned certainly holds no NUL byte; saves the
  // parser a search, since a whole chunk is checked at once.
  bool lineMayHoldNul() const { return mayHoldNul_; }

  // The bytes read ahead, from the start of the next line on, for a caller
  // that cuts whole lines straight from them (and passes each with
  // passLine). Empty when they may hold a NUL byte; at most the line limit
  // and one byte more, so any line whose LF lies in them is within the
  // limit. May hold no whole line: next() reads on. Valid until the next
  // call of next() or passLine().
  std::string_view buffered() const {
    if (chunkHasNul_) return {};
    const std::size_t avail = end_ - begin_;
    return {chunk_.data() + begin_, avail > maxLine_ ? maxLine_ + 1 : avail};
  }
  // Passes over the next line, n bytes of buffered() ending with its LF, as
  // if next() had returned it.
  void passLine(std::size_t n) {
    begin_ += n;
    ++lineNumber_;
    mayHoldNul_ = false;
  }

  // 1-based number of the line last returned or passed (TooLong lines count).
  std::uint64_t lineNumber() const { return lineNumber_; }
  // Byte offset in the file just past the line last returned or passed and
  // its line end; the next line starts there.
  std::uint64_t endOffset() const { return chunkOffset_ + begin_; }

 private:
  bool refill();
  static std::size_t keepLimitFor(std::size_t maxLineBytes);

  std::string path_;
  std::unique_ptr<SequentialFile> file_;
  std::size_t maxLine_;
  std::size_t keepLimit_;
  std::vector<char> chunk_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool eof_ = false;
  bool chunkHasNul_ = true;
  bool mayHoldNul_ = true;
  std::string carry_;  // a line that runs over a chunk boundary
  std::uint64_t lineNumber_ = 0;
  std::uint64_t chunkOffset_ = 0;  // file offset of chunk_[0]
};

}  // namespace buzz
