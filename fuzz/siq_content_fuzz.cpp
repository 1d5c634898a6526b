// Drives the reading of a package's content.xml (SiqContentReader, through
// GuardedXml) with arbitrary bytes, against an archive that holds every
// file under Images/, Audio/, Video/ and Html/. Checks the model's contract
// on what it accepts: counts and texts within the limits, a secret
// question's parameters exactly on secret questions, a media item naming an
// entry of the archive or a URL and never both, and refusals with words.

#include <cstdlib>

#include "SiqContentReader.h"

namespace {

using namespace buzz::pack;

void check(bool ok) {
  if (!ok) std::abort();
}

bool inArchive(const QString& name) {
  static const QStringList kFolders{QStringLiteral("Images/"), QStringLiteral("Audio/"),
                                    QStringLiteral("Video/"), QStringLiteral("Html/")};
  if (name.contains(QStringLiteral(".."))) return false;
  for (const QString& f : kFolders) {
    if (name.startsWith(f) && name.size() > f.size()) return true;
  }
  return false;
}

void checkItems(const std::vector<ContentItem>& items, const PackLimits& limits) {
  check(static_cast<int>(items.size()) <= limits.maxItemsPerQuestion);
  for (const ContentItem& item : items) {
    if (item.kind == ContentItem::Kind::Text) {
      check(item.entry.empty() && item.url.empty());
      check(static_cast<qint64>(item.text.size()) <= 3 * limits.maxTextChars);
    } else {
      check(item.entry.empty() != item.url.empty() || (item.entry.empty() && item.url.empty()));
      if (!item.entry.empty()) check(inArchive(QString::fromStdString(item.entry)));
    }
    if (item.durationMs) check(*item.durationMs > 0 && *item.durationMs <= 24 * 3600 * 1000);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  PackLimits limits;
  limits.maxXmlDepth = 24;
  limits.maxXmlElements = 20000;
  limits.maxTextChars = 4096;
  limits.maxRounds = 8;
  limits.maxThemesPerRound = 16;
  limits.maxQuestionsPerTheme = 16;
  limits.maxQuestions = 256;
  limits.maxItemsPerQuestion = 16;
  const QByteArray xml(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  SiqContentReader reader(QStringLiteral("fuzz.siq"), limits,
                          [](const QString& name) -> std::optional<QString> {
                            if (inArchive(name)) return name;
                            return std::nullopt;
                          });
  auto pack = reader.read(xml);
  if (!pack) {
    check(!pack.error().message().isEmpty());
    return 0;
  }
  const QuestionPack& p = pack.value();
  check(!p.rounds.empty() && static_cast<int>(p.rounds.size()) <= limits.maxRounds);
  int questions = 0;
  for (const Round& round : p.rounds) {
    check(static_cast<int>(round.themes.size()) <= limits.maxThemesPerRound);
    for (const Theme& theme : round.themes) {
      check(static_cast<int>(theme.questions.size()) <= limits.maxQuestionsPerTheme);
      for (const Question& q : theme.questions) {
        ++questions;
        check(q.secret.has_value() == (q.kind == Question::Kind::Secret));
        if (q.secret && q.secret->choice) {
          check(q.secret->choice->minimum <= q.secret->choice->maximum);
          check(q.secret->choice->step >= 0);
        }
        check(static_cast<int>(q.rightAnswers.size()) <= limits.maxItemsPerQuestion);
        checkItems(q.content, limits);
        checkItems(q.answerContent, limits);
      }
    }
  }
  check(questions <= limits.maxQuestions);
  return 0;
}
