#pragma once

// The plain question list of doc/question-list.md read into a QuestionList:
// blocks of "Вопрос:", "Ответ:", "Комментарий:", "Источник:", "Автор:",
// "Картинка:" lines (or their English keys), or a tab-separated table with
// those keys as its header row, as a spreadsheet saves it. Hostile input as a
// package is: the size, the count, each text's length, the encoding (UTF-8
// only, no control characters) and the picture names are held to
// PackLimits, and the first problem is the answer, with its line.

#include <QByteArray>
#include <QString>

#include "PackLimits.h"
#include "PackResult.h"
#include "pack/QuestionList.h"

namespace buzz::pack {

class QuestionListReader {
 public:
  // The list in `bytes`; `file` names it in messages.
  static PackResult<QuestionList> parse(const QByteArray& bytes, const QString& file,
                                        const PackLimits& limits = {});
  // The list at `path`, each picture also checked to be a file in the list's
  // folder (MissingMedia when it is not).
  static PackResult<QuestionList> readFile(const QString& path, const PackLimits& limits = {});
};

}  // namespace buzz::pack
