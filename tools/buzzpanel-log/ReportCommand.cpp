/*
 * Turns one or more game records into a single report and returns the exit code. The command line
 * is parsed in full before a record is opened. Each record is then probed, read, checked and
 * reduced to its own results; damage in one sets a flag while the remaining records are still
 * checked, and that flag ends the run before anything is summed or written. The summed results are
 * rendered in memory as one text, which goes to stdout or replaces the output file, while PDF
 * branches off earlier and goes through the HTML page.
 */
#include "ReportCommand.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "log/DurableFile.h"
#include "log/ScoreLogError.h"
#include "log/ScoreLogFormat.h"
#ifdef BUZZPANEL_LOG_PDF
#include "HtmlPdf.h"
#endif
#include "platform/FileSystem.h"
#include "platform/PathParts.h"
#include "record/RecordReader.h"
#include "record/Reports.h"
#include "record/Results.h"

namespace {

constexpr int kExitUnfit = 1;
constexpr int kExitUsage = 2;
constexpr int kExitUnwritable = 3;

void say(const std::string& text) {
  std::fprintf(stderr, "buzzpanel-log: %s\n", text.c_str());
}

// Hands the code back so that a caller can report and leave in one statement, return problem(...).
int problem(const std::string& text, int code) {
  say(text);
  return code;
}

// u8string() yields char8_t, which does not convert to std::string by itself, so the bytes are
// copied across unchanged.
std::string utf8(const std::filesystem::path& p) {
  const std::u8string text = p.u8string();
  return std::string(text.begin(), text.end());
}

// The name of the folder a record is in, as a club sees it: "Клуб-А" for
// "Клуб-А/game-record.jsonl", the working folder's for a bare file name.
std::string folderName(const std::string& record) {
  const std::string folder = buzz::PathParts::of(record).folder;
  const std::string last = buzz::PathParts::of(folder).name;
  // "." and ".." say where a folder is but not what it is called, so these fall through to the
  // absolute path below.
  if (folder != "." && !last.empty() && last != "." && last != "..") return last;
  try {
    // From UTF-8 on every platform (a narrow path would be the ANSI code page on Windows).
    const std::u8string u8(folder.begin(), folder.end());
    std::filesystem::path p =
        std::filesystem::absolute(std::filesystem::path(u8)).lexically_normal();
    // Normalising can leave a trailing separator: "/games/club/." becomes "/games/club/", whose
    // filename is empty. Its parent is "/games/club", which gives "club".
    if (p.filename().empty()) p = p.parent_path();
    const std::string name = utf8(p.filename());
    // A root folder has no name even after that step; the folder text as given stands in for it.
    return name.empty() ? folder : name;
  } catch (const std::exception&) {
    // absolute() can throw, for instance when the working folder cannot be determined. The name is
    // only a label, so the report goes on with the folder text.
    return folder;
  }
}

// Accepts 1 to 9999, digits only, and leaves out untouched on failure. The limit of four
// characters keeps v far from overflow; "25" goes 2, then 2 * 10 + 5 = 25. Leading zeros pass, so
// "0010" is 10, but "0" is refused.
bool parseRange(std::string_view text, int& out) {
  if (text.empty() || text.size() > 4) return false;
  int v = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < 1) return false;
  out = v;
  return true;
}

}  // namespace

int runReport(int argc, char** argv) {
  enum class Kind { None, Csv, StandingsCsv, Html, Json, Pdf } kind = Kind::None;
  constexpr const char* kKinds = "give one of --csv, --standings-csv, --html, --json, --pdf";
  std::vector<std::string> records;
  std::string output;
  buzz::ReportLanguage language = buzz::ReportLanguage::Russian;
  int range = 10;
  for (int i = 0; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Records the report kind. Repeating the same option is harmless, while a second, different
    // one is refused instead of the last one winning.
    const auto want = [&](Kind k) {
      if (kind != Kind::None && kind != k) return false;
      kind = k;
      return true;
    };
    const Kind named = arg == "--csv"             ? Kind::Csv
                       : arg == "--standings-csv" ? Kind::StandingsCsv
                       : arg == "--html"          ? Kind::Html
                       : arg == "--json"          ? Kind::Json
                       : arg == "--pdf"           ? Kind::Pdf
                                                  : Kind::None;
    if (named != Kind::None) {
      if (!want(named)) return problem(kKinds, kExitUsage);
    } else if (arg == "-o" || arg == "--output") {
      if (i + 1 >= argc) return problem("-o wants a file name", kExitUsage);
      output = argv[++i];
    } else if (arg == "--lang") {
      if (i + 1 >= argc) return problem("--lang wants ru or en", kExitUsage);
      const std::string_view lang = argv[++i];
      if (lang == "en") {
        language = buzz::ReportLanguage::English;
      } else if (lang == "ru") {
        language = buzz::ReportLanguage::Russian;
      } else {
        return problem("--lang wants ru or en", kExitUsage);
      }
    } else if (arg == "--range") {
      if (i + 1 >= argc || !parseRange(argv[i + 1], range))
        return problem("--range wants a number of questions, 1 or more", kExitUsage);
      // Steps over the value, which was read as argv[i + 1] above; otherwise "25" in "--range 25"
      // would be taken for a record.
      ++i;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return problem("unknown option " + std::string(arg), kExitUsage);
    } else {
      // A lone "-" also lands here, since the option test above needs more than one character.
      records.emplace_back(arg);
    }
  }
  if (kind == Kind::None) return problem(kKinds, kExitUsage);
  if (records.empty()) records.emplace_back(buzz::kGameRecordFileName);

  buzz::FileSystem& fs = buzz::platformFileSystem();
  std::vector<buzz::Results> games;
  bool unfit = false;
  try {
    for (const std::string& path : records) {
      // A record that is not there is a mistake here, not an empty game.
      std::unique_ptr<buzz::SequentialFile> probe;
      // The file is opened only to see whether it can be; the handle is dropped before
      // readGameRecord opens the path for itself. A failure here ends the run at once, unlike
      // damage found inside a record.
      const buzz::IoStatus st = fs.openSequential(path, false, probe);
      if (!st.ok()) return problem("cannot read " + path + ": " + st.text(), kExitUsage);
      probe.reset();
      const buzz::RecordContents contents = buzz::readGameRecord(fs, path);
      // A report of part of a game would pass for the whole one: none is made.
      const std::vector<std::string> errors = buzz::recordErrors(contents, path);
      for (const std::string& e : errors) say(e);
      // Kept across the loop, not returned at once, so that one run tells the errors of every
      // record it gets to.
      unfit = unfit || !errors.empty();
      // A crash leaves a torn last line; the lines before it are the game.
      if (contents.torn) say(buzz::tornNote(contents, path));
      games.push_back(buzz::computeResults(contents.lines, buzz::PathParts::of(path).name, range,
                                           folderName(path)));
    }
  } catch (const buzz::ScoreLogError& e) {
    return problem("cannot read " + e.path() + ": " + e.cause(), kExitUsage);
  } catch (const std::bad_alloc&) {
    return problem("out of memory", kExitUsage);
  }
  // Must come before the summing: games also holds the results of the damaged records.
  if (unfit) return problem("no report written", kExitUnfit);
  const buzz::Results results = buzz::sumResults(games);
  if (kind == Kind::Pdf) {
    // The HTML page printed by Qt: only where the tool was built with it.
#ifdef BUZZPANEL_LOG_PDF
    if (output.empty() || output == "-") return problem("--pdf wants -o FILE", kExitUsage);
    // The page is rendered in the chosen language and the printer writes the output file itself,
    // so the text path below is not used.
    const auto printed = buzzpdf::htmlToPdf(buzz::htmlReport(results, language), output);
    if (!printed) return problem(printed.error().message, kExitUnwritable);
    return 0;
#else
    return problem("--pdf needs a build with Qt (BUZZPANEL_GUI=ON); print the --html page instead",
                   kExitUsage);
#endif
  }
  // PDF has returned by now and None was refused after parsing, so the last branch can only be
  // JSON, which takes no language.
  const std::string text = kind == Kind::Csv ? buzz::csvReport(results, language)
                           : kind == Kind::StandingsCsv
                               ? buzz::standingsCsvReport(results, language)
                           : kind == Kind::Html ? buzz::htmlReport(results, language)
                                                : buzz::jsonReport(results);
  if (output.empty() || output == "-") {
    // stdout is buffered, so fwrite may succeed with nothing yet written; the flush brings out an
    // error such as a full disk while the exit code can still tell it.
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
      return problem("cannot write the report", kExitUnwritable);
    return 0;
  }
  try {
    // The report is already complete in text, so a failure while rendering never gets as far as
    // the old output file.
    buzz::replaceFileDurably(fs, output, text);
  } catch (const buzz::ScoreLogError& e) {
    return problem("cannot write " + e.path() + ": " + e.cause(), kExitUnwritable);
  }
  return 0;
}
