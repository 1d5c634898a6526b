#include "game/QtGameTexts.h"

namespace {

std::string utf8(const QString& s) {
  return s.toStdString();
}

QString q(const std::string& s) {
  return QString::fromStdString(s);
}

}  // namespace

std::string QtGameTexts::falseStartStatus() const {
  return utf8(tr("фальстарт"));
}

std::string QtGameTexts::teamAnsweringStatus() const {
  return utf8(tr("отвечает команда"));
}

std::string QtGameTexts::playerAnsweringStatus() const {
  return utf8(tr("отвечает"));
}

std::string QtGameTexts::soldStatus() const {
  return utf8(tr("продано"));
}

// Multi-argument arg() substitutes once, so a name holding "%2" stays as typed.
std::string QtGameTexts::teamVerdictQuestion(const std::string& name, int button) const {
  // The button is turned into a string first because the multi-argument arg() accepts strings
  // only.
  return utf8(tr("Отвечает команда \"%1\" (кнопка %2). Ответ зачтен?")
                  .arg(q(name), QString::number(button)));
}

std::string QtGameTexts::playerVerdictQuestion(const std::string& name, int button) const {
  return utf8(tr("Отвечает %1 (кнопка %2). Ответ зачтен?").arg(q(name), QString::number(button)));
}

// "(123 ms)" gives "Вопрос (123 ms)"; an empty reaction leaves "Вопрос " and trimming makes it
// "Вопрос".
std::string QtGameTexts::questionCaption(const std::string& reaction) const {
  //: The verdict box's caption; %1 is the reaction time, "(123 ms)", or empty.
  // No reaction time: no trailing space either.
  return utf8(tr("Вопрос %1").arg(q(reaction)).trimmed());
}

std::string QtGameTexts::blitzCaption(int question) const {
  return utf8(tr("БЛИЦ: Вопрос %1").arg(question));
}

std::array<std::string, 3> QtGameTexts::verdictChoices() const {
  return {utf8(tr("Да")), utf8(tr("Нет")), utf8(tr("Отмена"))};
}

std::string QtGameTexts::falseStartMessage(const std::string& name, int button) const {
  return utf8(
      tr("Команда \"%1\" (кнопка %2) допустила фальстарт.").arg(q(name), QString::number(button)));
}

std::string QtGameTexts::falseStartCaption() const {
  return utf8(tr("Фальстарт"));
}

std::string QtGameTexts::fileWriteError(const std::string& path, const std::string& cause) const {
  // Path and cause go in together, so a file named "100%2.txt" keeps its "%2" instead of having
  // the cause put there.
  return utf8(tr("Не удалось записать файл \"%1\": %2").arg(q(path), q(cause)));
}

std::string QtGameTexts::unnamedButton(int button) const {
  return utf8(tr("кнопка %1").arg(button));
}

std::string QtGameTexts::sourceMark(std::string_view mark) const {
  // The built-in sources' marks (their descriptors give them in Russian),
  // listed so lupdate sees them; another source's shows as it is given.
  static constexpr const char* kKnown[] = {
      QT_TR_NOOP("(клавиатура)"),
      QT_TR_NOOP("(геймпад)"),
      QT_TR_NOOP("(онлайн)"),
  };
  for (const char* known : kKnown)
    if (mark == known) return utf8(tr(known));
  return std::string(mark);
}

std::string QtGameTexts::cannotAnswerMark() const {
  return utf8(tr("(не может отвечать)"));
}

std::string QtGameTexts::simultaneousDraw() const {
  return utf8(tr("одновременно — жребий"));
}

std::string QtGameTexts::millisecondsUnit() const {
  //: Unit of the gap between presses, "+37.2 ms".
  return utf8(tr("мс"));
}
