/*
 * Keeps the journal as text, one record a line. parse takes back what format writes; append and
 * restart pass formatted lines to the durable file calls, and load parses the whole file, dropping
 * what does not parse. No records are cached, so each load reads the file afresh.
 */
#include "log/UndoJournal.h"

#include <charconv>
#include <memory>

#include "log/DurableFile.h"
#include "log/LogLineReader.h"
#include "log/ScoreLogError.h"
#include "platform/FileSystem.h"

namespace buzz {
namespace {

constexpr std::uint64_t kFnvPrime = 1099511628211ull;
// The longest record format writes takes 60 bytes: the kind, three spaces, two 20-digit numbers
// and 16 hex digits.
constexpr std::size_t kMaxRecordBytes = 128;

void check(const IoStatus& s, const std::string& path, const std::string& what = "") {
  if (!s.ok()) throw ScoreLogError(path, what + s.text());
}

// Reads one number and moves rest past it. The number must end at a space or the line's end, so
// 12x fails, as do a sign and a value over 64 bits.
bool number(std::string_view& rest, std::uint64_t& out, int base = 10) {
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  const char* end = rest.data() + rest.size();
  const auto [ptr, ec] = std::from_chars(rest.data(), end, out, base);
  if (ec != std::errc() || ptr == rest.data()) return false;
  rest.remove_prefix(static_cast<std::size_t>(ptr - rest.data()));
  return rest.empty() || rest.front() == ' ';
}

}  // namespace

std::uint64_t UndoJournal::hash(std::string_view bytes, std::uint64_t seed) {
  std::uint64_t h = seed;
  // unsigned char keeps bytes above 127, such as Cyrillic letters in Windows-1251, from being
  // sign-extended into the upper bits of h.
  for (unsigned char c : bytes) {
    h ^= c;
    h *= kFnvPrime;
  }
  return h;
}

UndoJournal::UndoJournal(std::string path, FileSystem& fs) : path_(std::move(path)), fs_(fs) {}

std::string UndoJournal::format(const Record& r) {
  char hex[17];
  auto toHex = [&hex](std::uint64_t v) {
    static const char digits[] = "0123456789abcdef";
    // Fills from the last digit, four bits a turn: 31 gives fourteen zeros, then 1f.
    for (int i = 15; i >= 0; --i, v >>= 4) hex[i] = digits[v & 15u];
    hex[16] = '\0';
    return std::string(hex);
  };
  std::string s(1, r.kind);
  s += ' ' + std::to_string(r.offset);
  switch (r.kind) {
    case 'H':
    case 'E':
      s += ' ' + toHex(r.hash);
      break;
    default:  // G, U, R
      s += ' ' + std::to_string(r.length) + ' ' + toHex(r.hash);
      break;
  }
  return s;
}

std::optional<UndoJournal::Record> UndoJournal::parse(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.size() < 3 || line[1] != ' ') return std::nullopt;
  Record r;
  r.kind = line[0];
  // The space after the kind stays in rest; number skips it.
  std::string_view rest = line.substr(1);
  if (!number(rest, r.offset)) return std::nullopt;
  switch (r.kind) {
    case 'H':
    case 'E':
      if (!number(rest, r.hash, 16)) return std::nullopt;
      break;
    case 'G':
    case 'U':
    case 'R':
      if (!number(rest, r.length) || !number(rest, r.hash, 16)) return std::nullopt;
      break;
    default:
      return std::nullopt;
  }
  // An extra field, or even a trailing space, refuses the line.
  if (!rest.empty()) return std::nullopt;
  return r;
}

std::vector<UndoJournal::Record> UndoJournal::load() const {
  std::vector<Record> out;
  std::unique_ptr<SequentialFile> file;
  const IoStatus s = fs_.openSequential(path_, false, file);
  // Has to come before check, which would turn a missing journal into an error.
  if (s.kind() == IoStatus::Kind::NotFound) return out;
  check(s, path_);
  LogLineReader reader(std::move(file), path_, kMaxRecordBytes);
  std::string_view line;
  for (;;) {
    const auto got = reader.next(line);
    if (got == LogLineReader::Result::End) break;
    if (got != LogLineReader::Result::Line) continue;  // too long for a record
    // A torn last line (a crash mid-write) is not a record.
    if (const auto r = parse(line)) out.push_back(*r);
  }
  return out;
}

void UndoJournal::append(const Record& record) {
  // A record torn by a crash must not swallow this one: appendDurably starts
  // a fresh line.
  std::string bytes = format(record) + "\n";
  appendDurably(fs_, path_, bytes, "\n", nullptr);
}

void UndoJournal::restart(std::uint64_t offset, std::uint64_t prefixHash) {
  Record h;
  h.kind = 'H';
  h.offset = offset;
  h.hash = prefixHash;
  // length stays 0 here, and format leaves it out of an H line.
  replaceFileDurably(fs_, path_, format(h) + "\n");
}

}  // namespace buzz
