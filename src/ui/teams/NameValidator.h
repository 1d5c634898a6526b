#pragma once

#include <QValidator>

// Keeps out of a name any character the score log could not give back: a '|'
// would split the logged line so the replay skips it, a control character
// (line ends, NUL) would break the line, and a character outside Windows-1251
// cannot be written at all. A refused character, typed or pasted, is dropped
// and everything else kept as it stands; each time, refused() says why,
// naming the first one. Text the program sets is cleaned the same way.
class NameValidator : public QValidator {
  Q_OBJECT
 public:
  using QValidator::QValidator;

  // Always Acceptable: input comes back without the refused characters, pos
  // moved back by those that stood before it.
  State validate(QString& input, int& pos) const override;

  // True when a name may hold this code point.
  static bool acceptsChar(char32_t cp);
  // The sentence the quiz master is shown for a refused code point, e.g.
  // "Символ «|» нельзя использовать в названии".
  static QString whyRefused(char32_t cp);

 signals:
  void refused(const QString& why) const;
};
