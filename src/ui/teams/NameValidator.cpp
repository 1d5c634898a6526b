/*
 * Cleans a name in a single pass that copies the accepted code points and remembers the first
 * refused one. acceptsChar makes the decision; whyRefused words the reason, which goes out through
 * refused() once per validate call, however many characters were dropped.
 */
#include "teams/NameValidator.h"

#include <optional>

#include "text/Cp1251.h"

bool NameValidator::acceptsChar(char32_t cp) {
  if (cp < 0x20 || cp == 0x7F) return false;
  if (cp == U'|') return false;
  return buzz::cp1251Represents(cp);
}

QString NameValidator::whyRefused(char32_t cp) {
  // At least four hex digits, zero-padded: a tab gives U+0009.
  const QString code =
      QStringLiteral("U+%1").arg(static_cast<uint>(cp), 4, 16, QLatin1Char('0')).toUpper();
  if (cp == U'\n' || cp == U'\r') return tr("Перевод строки нельзя использовать в названии");
  if (cp < 0x20 || cp == 0x7F)
    return tr("Управляющий символ %1 нельзя использовать в названии").arg(code);
  const QString shown = QString::fromUcs4(&cp, 1);
  if (cp == U'|') return tr("Символ «%1» нельзя использовать в названии").arg(shown);
  // The code too: the character may be one that shows as nothing.
  return tr("Символа «%1» (%2) нет в кодировке Windows-1251").arg(shown, code);
}

QValidator::State NameValidator::validate(QString& input, int& pos) const {
  std::optional<char32_t> first;
  QString kept;
  int keptPos = pos;
  for (qsizetype i = 0; i < input.size();) {
    char32_t cp = input.at(i).unicode();
    qsizetype len = 1;
    // A surrogate pair is judged as one code point and kept or dropped whole.
    if (input.at(i).isHighSurrogate() && i + 1 < input.size() && input.at(i + 1).isLowSurrogate()) {
      cp = QChar::surrogateToUcs4(input.at(i), input.at(i + 1));
      len = 2;
    }
    if (acceptsChar(cp)) {
      kept += input.mid(i, len);
    } else {
      if (!first) first = cp;
      // Counts only the units before the cursor: in "A|B" with pos 2, dropping the '|' at index 1
      // gives 1.
      if (i < pos) keptPos -= static_cast<int>(std::min<qsizetype>(len, pos - i));
    }
    i += len;
  }
  if (!first) return Acceptable;
  // Dropped, not refused whole: a pasted name keeps everything that can be stored.
  input = kept;
  pos = keptPos;
  emit refused(whyRefused(*first));
  return Acceptable;
}
