#include "record/RecordReader.h"

#include <memory>
#include <variant>

#include "log/ScoreLogError.h"
#include "platform/FileSystem.h"
#include "record/RecordCodec.h"

namespace buzz {

namespace {

bool isBlank(std::string_view bytes) {
  return bytes.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// What a crash leaves at the end: a line cut short, or zero bytes where a
// write was lost (with or without a cut line before them).
bool looksTorn(std::string_view tail) {
  while (!tail.empty() && tail.back() == '\0') tail.remove_suffix(1);
  return tail.empty() || tail.front() == '{';
}

}  // namespace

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
  out.blank = isBlank(bytes);
  std::size_t begin = 0;
  std::uint64_t number = 0;
  while (begin < bytes.size()) {
    ++number;
    std::size_t end = bytes.find('\n', begin);
    const bool ended = end != std::string::npos;
    if (!ended) end = bytes.size();
    std::string_view line(bytes.data() + begin, end - begin);
    begin = end + 1;
    if (isBlank(line)) continue;
    auto decoded = decodeRecordLine(line);
    // Only a session line, or one that does not read (a newer one may not),
    // can name a version: parsing every line twice would double the read.
    const bool maySayVersion = !decoded || std::holds_alternative<rec::Session>(*decoded);
    if (const auto version = maySayVersion ? sessionVersionOf(line) : std::nullopt;
        version && *version > kRecordVersion) {
      // Not ours to read: what follows may mean what this build cannot know.
      out.newer = RecordFault{number, "record version " + std::to_string(*version) +
                                          " is newer than this buzzpanel reads (" +
                                          std::to_string(kRecordVersion) + ")"};
      out.newerVersion = *version;
      break;
    }
    if (decoded) {
      out.lines.push_back(std::move(*decoded));
    } else if (!ended && looksTorn(line)) {
      // A crash cut the last line: it is never half-believed.
      out.torn = RecordFault{number, decoded.error().message};
    } else {
      out.damaged.push_back({number, decoded.error().message});
    }
  }
  out.tornTail = out.torn.has_value();
  out.skipped = out.damaged.size() + (out.tornTail ? 1 : 0);
  return out;
}

std::vector<std::string> recordErrors(const RecordContents& contents, const std::string& path,
                                      std::size_t most) {
  const auto at = [&path](std::uint64_t line) { return path + ":" + std::to_string(line) + ": "; };
  if (contents.newer) return {at(contents.newer->line) + contents.newer->why};
  if (contents.blank) return {path + ": the record is empty"};
  std::vector<std::string> out;
  for (std::size_t i = 0; i < contents.damaged.size() && i < most; ++i)
    out.push_back(at(contents.damaged[i].line) + contents.damaged[i].why);
  if (contents.damaged.size() > most)
    out.push_back(path + ": " + std::to_string(contents.damaged.size() - most) +
                  " more damaged line(s)");
  if (out.empty() && contents.lines.empty())
    out.push_back(path + ": the record is empty (no line of it reads)");
  return out;
}

std::string tornNote(const RecordContents& contents, const std::string& path) {
  if (!contents.torn) return {};
  return path + ":" + std::to_string(contents.torn->line) +
         ": the last line is torn (a crash cut it) and is passed over";
}

}  // namespace buzz
