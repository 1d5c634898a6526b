/*
 * Builds the default Russian sentences that depend on a name, a button number or a cause; the
 * fixed phrases stand in the class itself.
 */
#include "engine/GameTexts.h"

namespace buzz {

const GameTexts& GameTexts::defaults() {
  // Built on the first call and kept until the program ends, so callers may hold the reference.
  static const GameTexts russian;
  return russian;
}

std::string GameTexts::teamVerdictQuestion(const std::string& name, int button) const {
  return "Отвечает команда \"" + name + "\" (кнопка " + std::to_string(button) + "). Ответ зачтен?";
}

std::string GameTexts::playerVerdictQuestion(const std::string& name, int button) const {
  return "Отвечает " + name + " (кнопка " + std::to_string(button) + "). Ответ зачтен?";
}

std::string GameTexts::questionCaption(const std::string& reaction) const {
  // The space belongs to the reaction: an empty one gives the bare word, "(123 ms)" gives "Вопрос
  // (123 ms)".
  return reaction.empty() ? "Вопрос" : "Вопрос " + reaction;
}

std::string GameTexts::blitzCaption(int question) const {
  return "БЛИЦ: Вопрос " + std::to_string(question);
}

std::string GameTexts::falseStartMessage(const std::string& name, int button) const {
  return "Команда \"" + name + "\" (кнопка " + std::to_string(button) + ") допустила фальстарт.";
}

std::string GameTexts::fileWriteError(const std::string& path, const std::string& cause) const {
  return "Не удалось записать файл \"" + path + "\": " + cause;
}

std::string GameTexts::unnamedButton(int button) const {
  return "кнопка " + std::to_string(button);
}

}  // namespace buzz
