#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "record/RecordLine.h"

namespace buzz {

class FileSystem;

// A line of the record that did not read: its number, counted from 1, and why.
struct RecordFault {
  std::uint64_t line = 0;
  std::string why;
};

struct RecordContents {
  std::vector<RecordLine> lines;
  // Whole lines (ended by '\n') that did not read, in file order: damage.
  // Empty or blank lines are passed over and are none of them.
  std::vector<RecordFault> damaged;
  // The last line, not ended by '\n', that did not read whole: a crash cut it
  // (a cut line of the record, or zero bytes a lost write left). Passed over;
  // the console cuts it off at its next start. A last line that reads whole
  // is taken, ended or not.
  std::optional<RecordFault> torn;
  // The first session line of a version newer than kRecordVersion, why saying
  // so ("record version 3 is newer than this buzzpanel reads (2)"). Its lines
  // and all after it are not read.
  std::optional<RecordFault> newer;
  int newerVersion = 0;       // the version it declares
  bool blank = true;          // no byte but whitespace: no file, an empty one, or only blanks
  std::uint64_t skipped = 0;  // damaged and torn lines together
  bool tornTail = false;      // torn holds the last line
};

// Reads the game record at path on fs. A missing file is an empty record.
// Throws ScoreLogError(path, cause) when the file cannot be read.
RecordContents readGameRecord(FileSystem& fs, const std::string& path);

// Why no report may be made of a record read from path, one message each,
// naming the file and the line ("game-record.jsonl:17: unknown kind of line
// \"x\""): a newer version (that alone), an empty record (nothing but
// whitespace, or no line that reads), the damaged lines (the first `most`
// of them, then how many more). Empty when a report may be made; a torn last
// line is no reason (tornNote tells it).
std::vector<std::string> recordErrors(const RecordContents& contents, const std::string& path,
                                      std::size_t most = 10);
// "game-record.jsonl:41: the last line is torn (...)" for a torn last line; empty without one.
std::string tornNote(const RecordContents& contents, const std::string& path);

}  // namespace buzz
