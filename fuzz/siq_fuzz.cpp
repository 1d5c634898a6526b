// Drives a SIQ package's whole reading (SiqFile: the zip through libzip, its
// names and sizes, content.xml, the global lists) with arbitrary bytes as the
// archive, under small limits. Checks that a package that opens keeps the
// model's contract (QuestionPack.h): its counts within the limits, a secret
// question's parameters exactly on secret questions, and every media entry
// it names present in the archive: reading it gives at most its limit, or a
// refusal other than "no such entry".

#include <QBuffer>
#include <cstdlib>

#include "SiqFile.h"

namespace {

using namespace buzz::pack;

void check(bool ok) {
  if (!ok) std::abort();
}

void checkItems(SiqFile& file, const std::vector<ContentItem>& items, const PackLimits& limits) {
  check(static_cast<int>(items.size()) <= limits.maxItemsPerQuestion);
  for (const ContentItem& item : items) {
    if (item.entry.empty()) continue;
    check(item.kind != ContentItem::Kind::Text);
    auto bytes = file.readEntry(item.entry, 4096);
    if (bytes) {
      check(bytes.value().size() <= 4096);
    } else {
      check(bytes.error().code != PackError::Code::NoSuchEntry);
      check(!bytes.error().message().isEmpty());
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  PackLimits limits;
  limits.maxEntries = 64;
  limits.maxContentBytes = 256 << 10;
  limits.maxEntryBytes = 1 << 20;
  limits.maxTotalBytes = 4 << 20;
  limits.maxRounds = 8;
  limits.maxThemesPerRound = 16;
  limits.maxQuestionsPerTheme = 16;
  limits.maxQuestions = 256;
  limits.maxItemsPerQuestion = 16;
  auto buffer = std::make_unique<QBuffer>();
  buffer->setData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  buffer->open(QIODevice::ReadOnly);
  auto opened = SiqFile::fromDevice(std::move(buffer), QStringLiteral("fuzz.siq"), limits);
  if (!opened) {
    check(!opened.error().message().isEmpty());
    return 0;
  }
  SiqFile& file = *opened.value();
  const QuestionPack& pack = file.pack();
  check(!pack.rounds.empty() && static_cast<int>(pack.rounds.size()) <= limits.maxRounds);
  check(pack.formatVersion == 4 || pack.formatVersion == 5);
  int questions = 0;
  for (const Round& round : pack.rounds) {
    check(static_cast<int>(round.themes.size()) <= limits.maxThemesPerRound);
    for (const Theme& theme : round.themes) {
      check(static_cast<int>(theme.questions.size()) <= limits.maxQuestionsPerTheme);
      for (const Question& q : theme.questions) {
        ++questions;
        check(q.secret.has_value() == (q.kind == Question::Kind::Secret));
        if (q.secret && q.secret->choice) {
          check(q.secret->choice->minimum <= q.secret->choice->maximum);
        }
        checkItems(file, q.content, limits);
        checkItems(file, q.answerContent, limits);
      }
    }
  }
  check(questions <= limits.maxQuestions);
  return 0;
}
