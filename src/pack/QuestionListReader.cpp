/*
 * Reads a question list from UTF-8 text in one of two layouts, blocks of "key: text" lines or a
 * tab-separated table, told apart by the first non-blank line. Both layouts store values through
 * setField() and close a question through finishQuestion(), so the rules on missing text, answers,
 * counts and picture paths are shared. The first failure is kept and a false return carries it up
 * to run(). readFile() also checks that the pictures exist, which parse() cannot do from bytes
 * alone.
 */
#include "QuestionListReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>
#include <optional>
#include <set>

#include "EntryName.h"

namespace buzz::pack {

namespace {

using Code = PackError::Code;

enum class Field { Title, Text, Answer, Comment, Source, Author, Picture };

// The texts are marked with QT_TRANSLATE_NOOP for lupdate and translated here.
QString words(const char* text) {
  return QCoreApplication::translate("PackError", text);
}

// Messages use the Russian key even where the list has the English one: a second "Answer:" is
// reported as «Ответ».
QString fieldWord(Field f) {
  switch (f) {
    case Field::Title:
      return QStringLiteral("Название");
    case Field::Text:
      return QStringLiteral("Вопрос");
    case Field::Answer:
      return QStringLiteral("Ответ");
    case Field::Comment:
      return QStringLiteral("Комментарий");
    case Field::Source:
      return QStringLiteral("Источник");
    case Field::Author:
      return QStringLiteral("Автор");
    case Field::Picture:
      return QStringLiteral("Картинка");
  }
  return {};
}

// Case is folded, so "ВОПРОС" and "Question" both match. An unknown word is no error here: in
// blocks its line becomes plain text, in a first line it rules out the table layout.
std::optional<Field> fieldOf(const QString& key) {
  const QString k = key.toCaseFolded();
  if (k == u"вопрос" || k == u"question") return Field::Text;
  if (k == u"ответ" || k == u"answer") return Field::Answer;
  if (k == u"комментарий" || k == u"comment") return Field::Comment;
  if (k == u"источник" || k == u"source") return Field::Source;
  if (k == u"автор" || k == u"author") return Field::Author;
  if (k == u"картинка" || k == u"picture") return Field::Picture;
  if (k == u"название" || k == u"title") return Field::Title;
  return std::nullopt;
}

// Good for one run: run() moves list_ out, and nothing resets error_ afterwards.
class ListParser {
 public:
  ListParser(const QString& file, const PackLimits& limits) : file_(file), limits_(limits) {}

  PackResult<QuestionList> run(const QByteArray& input) {
    if (input.size() > limits_.maxListBytes) {
      PackError e = error(Code::ListTooLarge, 0);
      e.limit = limits_.maxListBytes;
      return e;
    }
    QByteArray bytes = input;
    // The byte order mark is not part of the first key or header cell.
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    QStringList lines;
    // Splitting before decoding is sound because no multi-byte UTF-8 sequence contains the byte
    // 0x0A. Each line then gets a fresh decoder, so bad bytes are reported with their own line
    // number.
    const QList<QByteArray> raw = bytes.split('\n');
    for (qsizetype i = 0; i < raw.size(); ++i) {
      QByteArray line = raw[i];
      if (line.endsWith('\r')) line.chop(1);
      QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
      QString text = decoder(line);
      bool bad = decoder.hasError();
      for (QChar c : text) {
        // A carriage return in mid-line is refused too, since only one at the end was cut off.
        if ((c.unicode() < 0x20 && c != u'\t') || c.unicode() == 0x7f) bad = true;
      }
      if (bad) return error(Code::ListEncoding, i + 1);
      lines.append(text);
    }
    const bool table = isHeader(lines);
    // Reading error_ relies on both readers returning false only by way of fail().
    if (table ? !readTable(lines) : !readBlocks(lines)) return *error_;
    if (list_.questions.empty()) return error(Code::ListNoQuestions, 0);
    return std::move(list_);
  }

 private:
  PackError error(Code code, qint64 line, const QString& detail = {}) const {
    PackError e;
    e.code = code;
    e.file = file_;
    e.line = line;
    e.detail = detail;
    return e;
  }

  // Returns false so that callers can record the problem and leave in one statement.
  bool fail(Code code, qint64 line, const QString& detail = {}) {
    if (!error_) error_ = error(code, line, detail);
    return false;
  }

  // --- blocks of "Ключ: текст" lines

  bool readBlocks(const QStringList& lines) {
    // One word, an optional number and a colon: "Вопрос №12: Кто?" yields the key "Вопрос" and the
    // text "Кто?". The number is not captured.
    static const QRegularExpression key(
        QStringLiteral(R"(^\s*([\p{L}]+)(?:\s*№?\s*\d+)?\s*:\s?(.*)$)"),
        QRegularExpression::UseUnicodePropertiesOption);
    std::optional<Field> field;
    for (qsizetype i = 0; i < lines.size(); ++i) {
      const qint64 lineNo = i + 1;
      const QString& line = lines[i];
      const auto m = key.match(line);
      // "Внимание: текст" fits the pattern but names no field, so it continues the text above it.
      const auto f = m.hasMatch() ? fieldOf(m.captured(1)) : std::nullopt;
      if (f) {
        // The previous field has to be stored before finishQuestion() moves the question it
        // belongs to away.
        if (!finishField(field)) return false;
        field = *f;
        if (*f == Field::Text) {
          // Closing the old question also clears its entries in seen_, so a second question key
          // starts a new question instead of counting as a repeat.
          if (!finishQuestion()) return false;
          current_.emplace();
          current_->line = static_cast<int>(lineNo);
        } else if (*f == Field::Title) {
          // A second title also ends here, because seen_ keeps Title for the whole list.
          if (current_ || !list_.questions.empty() || seen_.contains(Field::Title)) {
            return fail(
                Code::ListSyntax, lineNo,
                words(QT_TRANSLATE_NOOP("PackError", "название списка стоит только в начале")));
          }
        } else if (!current_) {
          return fail(Code::ListSyntax, lineNo,
                      words(QT_TRANSLATE_NOOP("PackError", "поле «%1» до первого вопроса"))
                          .arg(fieldWord(*f)));
        }
        if (seen_.contains(*f)) {
          return fail(
              Code::ListSyntax, lineNo,
              words(QT_TRANSLATE_NOOP("PackError", "поле «%1» повторяется")).arg(fieldWord(*f)));
        }
        seen_.insert(*f);
        fieldLine_ = lineNo;
        buffer_.clear();
        if (!append(m.captured(2), lineNo)) return false;
        continue;
      }
      if (!field) {
        if (line.trimmed().isEmpty()) continue;
        return fail(Code::ListSyntax, lineNo,
                    words(QT_TRANSLATE_NOOP("PackError", "текст до первого вопроса")));
      }
      // The line break is kept, so blank lines within a text survive; those at its ends are
      // trimmed in finishField().
      if (!append(u'\n' + line, lineNo)) return false;
    }
    // No key follows the last field, so it and its question are closed here, in the same order as
    // above.
    if (!finishField(field)) return false;
    return finishQuestion();
  }

  bool append(const QString& text, qint64 line) {
    if (buffer_.size() + text.size() > limits_.maxTextChars) {
      return fail(Code::ListSyntax, line,
                  words(QT_TRANSLATE_NOOP("PackError", "слишком длинный текст")));
    }
    buffer_ += text;
    return true;
  }

  bool finishField(std::optional<Field> field) {
    if (!field) return true;
    const QString text = buffer_.trimmed();
    buffer_.clear();
    return setField(*field, text, fieldLine_);
  }

  // For a field other than Title, current_ must hold a question. readBlocks() refuses such a field
  // before the first question, and endRow() opens one for each row it stores.
  bool setField(Field field, const QString& text, qint64 line) {
    if (text.size() > limits_.maxTextChars) {
      return fail(Code::ListSyntax, line,
                  words(QT_TRANSLATE_NOOP("PackError", "слишком длинный текст")));
    }
    if (field == Field::Title) {
      list_.title = text.toStdString();
      return true;
    }
    ListQuestion& q = *current_;
    switch (field) {
      case Field::Text:
        q.text = text.toStdString();
        break;
      case Field::Answer:
        q.answer = text.toStdString();
        break;
      case Field::Comment:
        q.comment = text.toStdString();
        break;
      case Field::Source:
        q.source = text.toStdString();
        break;
      case Field::Author:
        q.author = text.toStdString();
        break;
      case Field::Picture: {
        QString path = text;
        // An empty value is allowed and means no picture.
        if (!path.isEmpty() && !isSafeRelativePath(path, false)) {
          return fail(Code::BadPicturePath, line, path);
        }
        q.picture = path.toStdString();
        break;
      }
      case Field::Title:
        break;
    }
    return true;
  }

  bool finishQuestion() {
    // Title is left in seen_ on purpose of the rule that it may appear once per list; the other
    // fields may appear once per question.
    seen_.erase(Field::Text);
    for (Field f : {Field::Answer, Field::Comment, Field::Source, Field::Author, Field::Picture}) {
      seen_.erase(f);
    }
    // The first question key of a list gets here with nothing open yet.
    if (!current_) return true;
    ListQuestion q = std::move(*current_);
    current_.reset();
    if (q.text.empty())
      return fail(Code::ListSyntax, q.line,
                  words(QT_TRANSLATE_NOOP("PackError", "вопрос без текста")));
    if (q.answer.empty())
      return fail(Code::ListSyntax, q.line,
                  words(QT_TRANSLATE_NOOP("PackError", "у вопроса нет ответа")));
    // The question is not in the list yet, so with a limit of 50000 the 50001st is refused.
    if (static_cast<qint64>(list_.questions.size()) >= limits_.maxQuestions) {
      return fail(
          Code::ListSyntax, q.line,
          words(QT_TRANSLATE_NOOP("PackError", "больше %1 вопросов")).arg(limits_.maxQuestions));
    }
    // Numbers follow the position from 1; a number written in the list, as in "Вопрос 12:", has no
    // effect.
    q.number = static_cast<int>(list_.questions.size()) + 1;
    list_.questions.push_back(std::move(q));
    return true;
  }

  // --- a tab-separated table

  static bool isHeader(const QStringList& lines) {
    // Only the first non-blank line decides. It needs a tab, a question column and no unknown
    // name: "Вопрос", tab, "Ответ" is a header, but a first cell "Вопрос: Кто?" is not, and the
    // list is read as blocks.
    for (const QString& line : lines) {
      if (line.trimmed().isEmpty()) continue;
      if (!line.contains(u'\t')) return false;
      bool text = false;
      for (const QString& cell : line.split(u'\t')) {
        const auto f = fieldOf(cell.trimmed());
        if (!f && !cell.trimmed().isEmpty()) return false;
        if (f == Field::Text) text = true;
      }
      return text;
    }
    return false;
  }

  // Cells as a spreadsheet writes them: a cell in quotes may hold tabs, line
  // breaks and doubled quotes.
  bool readTable(const QStringList& lines) {
    // Joined again because a quoted cell may run over several lines.
    const QString text = lines.join(u'\n');
    // The field of each column by position; an empty header cell gives no field, and its column is
    // ignored.
    std::vector<std::optional<Field>> columns;
    std::vector<QString> row;
    QString cell;
    bool quoted = false, header = true, cellStarted = false;
    qint64 line = 1, rowLine = 1;
    auto endCell = [&]() -> bool {
      if (cell.size() > limits_.maxTextChars) {
        return fail(Code::ListSyntax, line,
                    words(QT_TRANSLATE_NOOP("PackError", "слишком длинный текст")));
      }
      row.push_back(cell);
      cell.clear();
      cellStarted = false;
      return true;
    };
    auto endRow = [&]() -> bool {
      if (!endCell()) return false;
      const bool blank = std::all_of(row.begin(), row.end(),
                                     [](const QString& c) { return c.trimmed().isEmpty(); });
      // Blank rows before the header are passed over, and the first row with content sets the
      // columns.
      if (header) {
        if (!blank) {
          for (const QString& c : row) columns.push_back(fieldOf(c.trimmed()));
          header = false;
        }
      } else if (!blank) {
        current_.emplace();
        current_->line = static_cast<int>(rowLine);
        for (std::size_t i = 0; i < row.size(); ++i) {
          if (i >= columns.size()) {
            // Trailing tabs are harmless, but text beyond the last header column has no field to
            // go to.
            if (row[i].trimmed().isEmpty()) continue;
            return fail(
                Code::ListSyntax, rowLine,
                words(QT_TRANSLATE_NOOP("PackError", "в строке больше ячеек, чем в заголовке")));
          }
          const auto f = columns[i];
          if (!f || *f == Field::Title) continue;
          if (!setField(*f, row[i].trimmed(), rowLine)) return false;
        }
        if (!finishQuestion()) return false;
      }
      row.clear();
      rowLine = line + 1;
      return true;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
      const QChar c = text[i];
      if (quoted) {
        if (c == u'"') {
          // A doubled quote stands for one, and the index skips its second half: "a ""b""" in the
          // file gives a "b".
          if (i + 1 < text.size() && text[i + 1] == u'"') {
            cell += u'"';
            ++i;
          } else {
            quoted = false;
          }
        } else {
          if (c == u'\n') ++line;
          cell += c;
        }
      } else if (c == u'"' && !cellStarted) {
        quoted = true;
        cellStarted = true;
      } else if (c == u'\t') {
        if (!endCell()) return false;
      } else if (c == u'\n') {
        if (!endRow()) return false;
        ++line;
      } else {
        cell += c;
        cellStarted = true;
      }
    }
    // An open quote takes in the rest of the file, so line is at the end by now; rowLine still
    // names the row where the quote began.
    if (quoted)
      return fail(Code::ListSyntax, rowLine,
                  words(QT_TRANSLATE_NOOP("PackError", "кавычка ячейки не закрыта")));
    // The last row may lack a line break. After a final break this row is blank and adds nothing.
    return endRow();
  }

  QString file_;
  PackLimits limits_;
  QuestionList list_;
  // The question being filled; empty before the first one and after finishQuestion().
  std::optional<ListQuestion> current_;
  std::set<Field> seen_;
  QString buffer_;
  // The line of the field's key, so an error in a value of several lines points to where it
  // starts.
  qint64 fieldLine_ = 0;
  std::optional<PackError> error_;
};

}  // namespace

PackResult<QuestionList> QuestionListReader::parse(const QByteArray& bytes, const QString& file,
                                                   const PackLimits& limits) {
  ListParser parser(file, limits);
  return parser.run(bytes);
}

PackResult<QuestionList> QuestionListReader::readFile(const QString& path,
                                                      const PackLimits& limits) {
  const QFileInfo info(path);
  const QString file = info.fileName();
  QFile in(path);
  PackError e;
  e.file = file;
  if (!in.open(QIODevice::ReadOnly)) {
    e.code = Code::CannotOpen;
    e.detail = in.errorString();
    return e;
  }
  if (in.size() > limits.maxListBytes) {
    e.code = Code::ListTooLarge;
    e.limit = limits.maxListBytes;
    return e;
  }
  // One byte over the limit is asked for, so a file that grew after the size check is refused by
  // run() instead of being cut short.
  auto list = parse(in.read(limits.maxListBytes + 1), file, limits);
  if (!list) return list;
  // Picture paths are taken from the list's own folder, not from the working directory.
  const QDir folder = info.absoluteDir();
  for (const ListQuestion& q : list.value().questions) {
    if (q.picture.empty()) continue;
    const QFileInfo picture(folder.filePath(QString::fromStdString(q.picture)));
    // A folder of that name does not count. The first missing picture ends the reading, reported
    // with its question's line.
    if (!picture.isFile()) {
      e.code = Code::MissingMedia;
      e.line = q.line;
      e.detail = QString::fromStdString(q.picture);
      return e;
    }
  }
  return list;
}

}  // namespace buzz::pack
