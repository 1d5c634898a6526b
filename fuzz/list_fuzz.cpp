// Drives the plain question list's reader (QuestionListReader::parse) with
// arbitrary bytes. Checks what it accepts against doc/question-list.md:
// at least one question, each with a text and an answer, numbered in order,
// within the limits, its picture a safe relative name; refusals with words.

#include <cstdlib>

#include "EntryName.h"
#include "QuestionListReader.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace buzz::pack;
  PackLimits limits;
  limits.maxListBytes = 64 << 10;
  limits.maxQuestions = 64;
  limits.maxTextChars = 2048;
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  auto list = QuestionListReader::parse(bytes, QStringLiteral("fuzz.txt"), limits);
  if (!list) {
    check(!list.error().message().isEmpty());
    return 0;
  }
  const auto& questions = list.value().questions;
  check(!questions.empty() && static_cast<qint64>(questions.size()) <= limits.maxQuestions);
  for (std::size_t i = 0; i < questions.size(); ++i) {
    const ListQuestion& q = questions[i];
    check(q.number == static_cast<int>(i) + 1);
    check(!q.text.empty() && !q.answer.empty());
    check(q.line >= 1);
    check(static_cast<qint64>(q.text.size()) <= 3 * limits.maxTextChars);
    if (!q.picture.empty()) check(isSafeRelativePath(QString::fromStdString(q.picture), false));
  }
  return 0;
}
