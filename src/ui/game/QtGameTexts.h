#pragma once

#include <QCoreApplication>

#include "engine/GameTexts.h"

// The engine's words through Qt's translators: with none installed (Russian)
// every text is byte for byte GameTexts' default, so a Russian console shows
// exactly what the core would.
class QtGameTexts : public buzz::GameTexts {
  Q_DECLARE_TR_FUNCTIONS(QtGameTexts)

 public:
  std::string falseStartStatus() const override;
  std::string teamAnsweringStatus() const override;
  std::string playerAnsweringStatus() const override;
  std::string soldStatus() const override;
  std::string teamVerdictQuestion(const std::string& name, int button) const override;
  std::string playerVerdictQuestion(const std::string& name, int button) const override;
  std::string questionCaption(const std::string& reaction) const override;
  std::string blitzCaption(int question) const override;
  std::array<std::string, 3> verdictChoices() const override;
  std::string falseStartMessage(const std::string& name, int button) const override;
  std::string falseStartCaption() const override;
  std::string fileWriteError(const std::string& path, const std::string& cause) const override;
  std::string unnamedButton(int button) const override;
  // The marks of the sources translations/*.ts knows (the built-in ones,
  // listed beside it); any other as its descriptor gives it.
  std::string sourceMark(std::string_view mark) const override;
  std::string cannotAnswerMark() const override;
  std::string simultaneousDraw() const override;
  std::string millisecondsUnit() const override;
};
