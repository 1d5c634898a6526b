#pragma once

#include <array>
#include <string>
#include <string_view>

namespace buzz {

// The words the engine puts on screen: status lines, the verdict and
// false-start boxes, the press order's marks. A front end that speaks another
// language overrides them; the defaults are the console's own Russian. Names
// come in and texts go out as UTF-8. None of these ever reaches the score log,
// which keeps the same bytes whatever the language.
class GameTexts {
 public:
  virtual ~GameTexts() = default;

  // The Russian texts, shared by whoever is given none.
  static const GameTexts& defaults();

  // Status lines of the game page.
  virtual std::string falseStartStatus() const { return "фальстарт"; }
  virtual std::string teamAnsweringStatus() const { return "отвечает команда"; }
  virtual std::string playerAnsweringStatus() const { return "отвечает"; }
  virtual std::string soldStatus() const { return "продано"; }

  // The verdict box: a team's answer, a "Своя Игра" player's answer, and its
  // caption ("Вопрос (123 ms)"; reaction may be empty) or the blitz caption.
  virtual std::string teamVerdictQuestion(const std::string& name, int button) const;
  virtual std::string playerVerdictQuestion(const std::string& name, int button) const;
  virtual std::string questionCaption(const std::string& reaction) const;
  virtual std::string blitzCaption(int question) const;

  // The verdict box's buttons, indexed by Verdict: "Да", "Нет", "Отмена".
  virtual std::array<std::string, 3> verdictChoices() const { return {"Да", "Нет", "Отмена"}; }

  // The false-start box.
  virtual std::string falseStartMessage(const std::string& name, int button) const;
  virtual std::string falseStartCaption() const { return "Фальстарт"; }

  // The score log could not be written.
  virtual std::string fileWriteError(const std::string& path, const std::string& cause) const;

  // The press order: an unnamed team, the marks of a press (its source's,
  // SourceDescriptor::mark, given in Russian; and one for a team that may not
  // answer), the tie of one event and the unit of a gap.
  virtual std::string unnamedButton(int button) const;
  virtual std::string sourceMark(std::string_view mark) const { return std::string(mark); }
  virtual std::string cannotAnswerMark() const { return "(не может отвечать)"; }
  virtual std::string simultaneousDraw() const { return "одновременно — жребий"; }
  virtual std::string millisecondsUnit() const { return "мс"; }
};

}  // namespace buzz
