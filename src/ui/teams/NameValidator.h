#pragma once

#include <QValidator>

// Refuses any text the score log could not give back: a '|' would split the
// logged line so the replay skips it, a control character (line ends, NUL)
// would break the line, and a character outside Windows-1251 cannot be
// written at all. Everything else is accepted as it stands; nothing is fixed
// up behind the user's back. A refused keystroke or paste leaves the edit as it
// was and the edit emits inputRejected.
class NameValidator : public QValidator {
  Q_OBJECT
 public:
  using QValidator::QValidator;

  State validate(QString& input, int& pos) const override;

  // True when a name may hold this code point.
  static bool acceptsChar(char32_t cp);
};
