#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "record/RecordLine.h"

namespace buzz {

class FileSystem;

struct RecordContents {
  std::vector<RecordLine> lines;
  std::uint64_t skipped = 0;  // lines that did not decode (a torn last one among them)
  bool tornTail = false;      // the file did not end in '\n'
};

// Reads the game record at path on fs. A missing file is an empty record.
// Throws ScoreLogError(path, cause) when the file cannot be read.
RecordContents readGameRecord(FileSystem& fs, const std::string& path);

}  // namespace buzz
