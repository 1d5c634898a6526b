#include "record/RecordReader.h"

#include <memory>

#include "log/ScoreLogError.h"
#include "platform/FileSystem.h"
#include "record/RecordCodec.h"

namespace buzz {

RecordContents readGameRecord(FileSystem& fs, const std::string& path) {
  RecordContents out;
  std::unique_ptr<SequentialFile> file;
  const IoStatus opened = fs.openSequential(path, false, file);
  if (opened.kind() == IoStatus::Kind::NotFound) return out;
  if (!opened.ok()) throw ScoreLogError(path, opened.text());
  std::string bytes;
  char buf[64 * 1024];
  for (;;) {
    std::size_t got = 0;
    const IoStatus read = file->read(buf, sizeof buf, got);
    if (!read.ok()) throw ScoreLogError(path, read.text());
    if (got == 0) break;
    bytes.append(buf, got);
  }
  std::size_t begin = 0;
  while (begin < bytes.size()) {
    const std::size_t end = bytes.find('\n', begin);
    if (end == std::string::npos) {
      // A crash cut the last line: it is never half-believed.
      out.tornTail = true;
      ++out.skipped;
      break;
    }
    std::string_view line(bytes.data() + begin, end - begin);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) {
      if (auto decoded = decodeRecordLine(line)) {
        out.lines.push_back(std::move(*decoded));
      } else {
        ++out.skipped;
      }
    }
    begin = end + 1;
  }
  return out;
}

}  // namespace buzz
