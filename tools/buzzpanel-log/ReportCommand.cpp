#include "ReportCommand.h"

#include <cstdio>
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

constexpr int kExitUsage = 2;
constexpr int kExitUnwritable = 3;

int problem(const std::string& text, int code) {
  std::fprintf(stderr, "buzzpanel-log: %s\n", text.c_str());
  return code;
}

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
  enum class Kind { None, Csv, Html, Json, Pdf } kind = Kind::None;
  std::vector<std::string> records;
  std::string output;
  buzz::ReportLanguage language = buzz::ReportLanguage::Russian;
  int range = 10;
  for (int i = 0; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const auto want = [&](Kind k) {
      if (kind != Kind::None && kind != k) return false;
      kind = k;
      return true;
    };
    if (arg == "--csv" || arg == "--html" || arg == "--json") {
      if (!want(arg == "--csv" ? Kind::Csv : arg == "--html" ? Kind::Html : Kind::Json))
        return problem("give one of --csv, --html, --json", kExitUsage);
    } else if (arg == "--pdf") {
      if (!want(Kind::Pdf)) return problem("give one of --csv, --html, --json, --pdf", kExitUsage);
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
      ++i;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return problem("unknown option " + std::string(arg), kExitUsage);
    } else {
      records.emplace_back(arg);
    }
  }
  if (kind == Kind::None) return problem("give one of --csv, --html, --json", kExitUsage);
  if (records.empty()) records.emplace_back(buzz::kGameRecordFileName);

  buzz::FileSystem& fs = buzz::platformFileSystem();
  std::vector<buzz::Results> games;
  try {
    for (const std::string& path : records) {
      // A record that is not there is a mistake here, not an empty game.
      std::unique_ptr<buzz::SequentialFile> probe;
      const buzz::IoStatus st = fs.openSequential(path, false, probe);
      if (!st.ok()) return problem("cannot read " + path + ": " + st.text(), kExitUsage);
      probe.reset();
      const buzz::RecordContents contents = buzz::readGameRecord(fs, path);
      if (contents.skipped > 0)
        std::fprintf(stderr, "buzzpanel-log: %s: %llu unreadable line(s) passed over\n",
                     path.c_str(), static_cast<unsigned long long>(contents.skipped));
      games.push_back(buzz::computeResults(contents.lines, buzz::PathParts::of(path).name, range));
    }
  } catch (const buzz::ScoreLogError& e) {
    return problem("cannot read " + e.path() + ": " + e.cause(), kExitUsage);
  } catch (const std::bad_alloc&) {
    return problem("out of memory", kExitUsage);
  }
  const buzz::Results results = buzz::sumResults(games);
  if (kind == Kind::Pdf) {
    // The HTML page printed by Qt: only where the tool was built with it.
#ifdef BUZZPANEL_LOG_PDF
    if (output.empty() || output == "-") return problem("--pdf wants -o FILE", kExitUsage);
    std::string why;
    if (!buzzpdf::htmlToPdf(buzz::htmlReport(results, language), output, &why))
      return problem(why, kExitUnwritable);
    return 0;
#else
    return problem("--pdf needs a build with Qt (BUZZPANEL_GUI=ON); print the --html page instead",
                   kExitUsage);
#endif
  }
  const std::string text = kind == Kind::Csv    ? buzz::csvReport(results, language)
                           : kind == Kind::Html ? buzz::htmlReport(results, language)
                                                : buzz::jsonReport(results);
  if (output.empty() || output == "-") {
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
      return problem("cannot write the report", kExitUnwritable);
    return 0;
  }
  try {
    buzz::replaceFileDurably(fs, output, text);
  } catch (const buzz::ScoreLogError& e) {
    return problem("cannot write " + e.path() + ": " + e.cause(), kExitUnwritable);
  }
  return 0;
}
