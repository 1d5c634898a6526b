#include "teams/NameValidator.h"

#include "text/Cp1251.h"

bool NameValidator::acceptsChar(char32_t cp) {
  if (cp < 0x20 || cp == 0x7F) return false;
  if (cp == U'|') return false;
  return buzz::cp1251Represents(cp);
}

QValidator::State NameValidator::validate(QString& input, int& /*pos*/) const {
  for (char32_t cp : input.toUcs4()) {
    if (!acceptsChar(cp)) return Invalid;
  }
  return Acceptable;
}
