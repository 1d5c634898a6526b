/*
 * Turns a PackState into lines of "key values" text and back. Encoding writes only the fields of
 * the state's kind, so what belongs to the other kind comes back as its default. Decoding takes
 * the text line by line, needs the header first and "end" last, and gives up on the first
 * malformed value of a key it knows. In between, keys may come in any order, and a repeated one
 * overwrites the earlier value.
 */
#include "pack/PackState.h"

#include <algorithm>
#include <charconv>
#include <sstream>

namespace buzz::pack {
namespace {

constexpr std::string_view kHeader = "buzzpanel-pack 1";

// '%' is escaped too, so a path that really contains "%0A" is written "%250A" and comes back
// unchanged, not as a line break.
std::string escapePath(std::string_view path) {
  std::string out;
  for (const char c : path) {
    if (c == '%') {
      out += "%25";
    } else if (c == '\n') {
      out += "%0A";
    } else if (c == '\r') {
      out += "%0D";
    } else {
      out += c;
    }
  }
  return out;
}

std::optional<std::string> unescapePath(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Near the end of the text substr gives fewer than two characters, which match no code, so a
    // cut-off escape is refused like an unknown one.
    const std::string_view code = text.substr(i + 1, 2);
    if (code == "25") {
      out += '%';
    } else if (code == "0A") {
      out += '\n';
    } else if (code == "0D") {
      out += '\r';
    } else {
      return std::nullopt;
    }
    i += 2;
  }
  return out;
}

// Whole non-negative or -1 integers separated by single spaces.
std::optional<std::vector<int>> numbers(std::string_view text) {
  std::vector<int> out;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find(' '), text.size());
    const std::string_view word = text.substr(0, end);
    int n = 0;
    const auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), n);
    // An empty word fails in from_chars, so a leading or doubled space is refused; the ptr check
    // refuses trailing characters, as in "12x".
    if (ec != std::errc() || ptr != word.data() + word.size() || n < -1) return std::nullopt;
    out.push_back(n);
    text.remove_prefix(end == text.size() ? end : end + 1);
  }
  return out;
}

void putCell(std::ostringstream& os, const CellRef& c) {
  os << ' ' << c.round << ' ' << c.theme << ' ' << c.question;
}

}  // namespace

std::string encodePackState(const PackState& s) {
  std::ostringstream os;
  os << kHeader << '\n';
  os << "kind " << (s.kind == PackState::Kind::Grid ? "grid" : "list") << '\n';
  os << "path " << escapePath(s.path) << '\n';
  if (s.kind == PackState::Kind::Grid) {
    os << "round " << s.round << '\n';
    // With no cells played the line is the bare key, which decodes to an empty list.
    os << "played";
    for (const CellRef& c : s.played) putCell(os, c);
    os << '\n';
    if (s.chosen) {
      os << "chosen";
      putCell(os, *s.chosen);
      os << '\n';
    }
  } else {
    os << "list " << s.listPosition << '\n';
    os << "revealed " << (s.revealed ? 1 : 0) << '\n';
  }
  // The last line says the file is whole: a torn write lacks it.
  os << "end\n";
  return os.str();
}

std::optional<PackState> decodePackState(std::string_view text) {
  PackState s;
  bool header = false;
  bool kind = false;
  bool path = false;
  bool end = false;
  while (!text.empty()) {
    const std::size_t eol = text.find('\n');
    if (eol == std::string_view::npos) return std::nullopt;  // torn
    const std::string_view line = text.substr(0, eol);
    text.remove_prefix(eol + 1);
    // Nothing may follow "end", not even an empty line.
    if (end) return std::nullopt;
    if (!header) {
      if (line != kHeader) return std::nullopt;
      header = true;
      continue;
    }
    if (line == "end") {
      end = true;
      continue;
    }
    const std::size_t space = line.find(' ');
    const std::string_view key = line.substr(0, space);
    // A line without a space is all key, with an empty value.
    const std::string_view value =
        space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
    if (key == "kind") {
      if (value == "grid") {
        s.kind = PackState::Kind::Grid;
      } else if (value == "list") {
        s.kind = PackState::Kind::List;
      } else {
        return std::nullopt;
      }
      kind = true;
    } else if (key == "path") {
      const auto p = unescapePath(value);
      if (!p || p->empty()) return std::nullopt;
      s.path = *p;
      path = true;
    } else if (key == "round" || key == "list" || key == "revealed") {
      const auto n = numbers(value);
      if (!n || n->size() != 1) return std::nullopt;
      const int v = n->front();
      if (key == "round") {
        if (v < 0) return std::nullopt;
        s.round = v;
      } else if (key == "list") {
        // -1 passes here, as the place before the first question; round and the cells refuse it.
        s.listPosition = v;
      } else {
        if (v != 0 && v != 1) return std::nullopt;
        s.revealed = v == 1;
      }
    } else if (key == "played" || key == "chosen") {
      const auto n = numbers(value);
      if (!n || n->size() % 3 != 0) return std::nullopt;
      if (std::find(n->begin(), n->end(), -1) != n->end()) return std::nullopt;
      std::vector<CellRef> cells;
      for (std::size_t i = 0; i < n->size(); i += 3)
        cells.push_back({(*n)[i], (*n)[i + 1], (*n)[i + 2]});
      if (key == "played") {
        // unique removes only neighbours, so the sort must come first: 0 1 2, 0 0 3, 0 1 2 becomes
        // 0 0 3, 0 1 2.
        std::sort(cells.begin(), cells.end());
        cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
        s.played = std::move(cells);
      } else {
        if (cells.size() != 1) return std::nullopt;
        s.chosen = cells.front();
      }
    }
  }
  // The other fields may be absent and then keep PackState's defaults.
  if (!header || !kind || !path || !end) return std::nullopt;
  return s;
}

}  // namespace buzz::pack
