#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace buzz {

class FileSystem;

// The file beside the score log that says what the log alone cannot: which of
// its lines an undo or a redo wrote, which lines one change wrote together,
// and where the history of undoable changes begins. The log keeps its own
// format and stays the truth of the scores; this file only explains it.
//
// One record a line, appended and synced like the log's lines:
//   H <offset> <hash>          history begins at this log offset; hash: FNV-1a
//                              64 of the log's bytes before it
//   G <offset> <length> <hash> a change of several lines begins here; its
//                              first line is these bytes (written after them,
//                              before the change's second line)
//   E <offset> <hash>          and ends here; hash of all its bytes
//   U <offset> <length> <hash> an undo writes exactly these bytes here
//   R <offset> <length> <hash> a redo writes exactly these bytes here
// Offsets and lengths are decimal bytes of the log, hashes 16 hex digits. A U
// or R record is written before its bytes, so a reader checks the hash: a
// record whose bytes are not in the log never happened.
//
// Throws ScoreLogError(path, cause) on any file failure.
class UndoJournal {
 public:
  struct Record {
    char kind = 'H';
    std::uint64_t offset = 0;
    std::uint64_t length = 0;  // G, U and R
    std::uint64_t hash = 0;    // every kind
    friend bool operator==(const Record&, const Record&) = default;
  };

  static constexpr std::uint64_t kHashSeed = 14695981039346656037ull;
  // FNV-1a 64 of bytes, continuing from seed.
  static std::uint64_t hash(std::string_view bytes, std::uint64_t seed = kHashSeed);

  // fs is not owned and must outlive the journal.
  UndoJournal(std::string path, FileSystem& fs);
  const std::string& path() const { return path_; }

  // Every well-formed record in file order; lines that are not a record are
  // passed over. A missing file holds none.
  std::vector<Record> load() const;
  // Appends one record durably.
  void append(const Record& record);
  // Replaces the whole file with one H record, in one step.
  void restart(std::uint64_t offset, std::uint64_t prefixHash);

  static std::string format(const Record& record);
  // The record a line holds; none for a line that is not one (torn, foreign).
  static std::optional<Record> parse(std::string_view line);

 private:
  std::string path_;
  FileSystem& fs_;
};

}  // namespace buzz
