/*
 * Turns a PackError into the sentence shown to the user. message() puts the file name before the
 * text that problem() picks by code and fills from the error's other fields. Texts are looked up
 * through words() at the moment of the call, so the language follows the translators installed
 * then, not those present when the error was made.
 */
#include "PackError.h"

#include <QCoreApplication>

namespace buzz::pack {

namespace {

// The texts are marked with QT_TRANSLATE_NOOP for lupdate and translated here.
QString words(const char* text) {
  // Qt gives back the source text when it finds no translation, so the Russian wording is the
  // fallback. The context here must equal the one in the QT_TRANSLATE_NOOP marks, or the lookup
  // misses.
  return QCoreApplication::translate("PackError", text);
}

// The code decides which fields count: XmlTooDeep shows line and limit, while NoContent uses none.
// The switch has no default, so a compiler that checks enum switches can point out a new code
// without a text.
QString problem(const PackError& e) {
  using Code = PackError::Code;
  switch (e.code) {
    case Code::CannotOpen:
      return words(QT_TRANSLATE_NOOP("PackError", "файл не открывается (%1)")).arg(e.detail);
    case Code::NotZip:
      return words(QT_TRANSLATE_NOOP("PackError", "это не архив пакета или архив повреждён (%1)"))
          .arg(e.detail);
    case Code::TooManyEntries:
      // The limit is shown, not the real number of entries.
      return words(QT_TRANSLATE_NOOP("PackError", "в архиве больше %1 файлов")).arg(e.limit);
    case Code::BadEntryName:
      return words(QT_TRANSLATE_NOOP("PackError", "недопустимое имя файла в архиве: «%1»"))
          .arg(e.detail);
    case Code::DuplicateEntry:
      return words(QT_TRANSLATE_NOOP("PackError", "в архиве два файла с именем «%1»"))
          .arg(e.detail);
    case Code::EntryTooLarge:
      return words(QT_TRANSLATE_NOOP("PackError", "файл «%1» больше %2 байт"))
          .arg(e.detail)
          .arg(e.limit);
    case Code::PackageTooLarge:
      return words(QT_TRANSLATE_NOOP("PackError", "файлы архива вместе больше %1 байт"))
          .arg(e.limit);
    case Code::EntryDamaged:
      return words(QT_TRANSLATE_NOOP("PackError", "файл «%1» в архиве повреждён")).arg(e.detail);
    case Code::EntryEncrypted:
      return words(QT_TRANSLATE_NOOP("PackError", "файл «%1» в архиве зашифрован")).arg(e.detail);
    case Code::EntryCompression:
      return words(QT_TRANSLATE_NOOP("PackError", "файл «%1» сжат неизвестным способом"))
          .arg(e.detail);
    case Code::NoContent:
      return words(QT_TRANSLATE_NOOP("PackError", "в архиве нет content.xml"));
    case Code::NoSuchEntry:
      return words(QT_TRANSLATE_NOOP("PackError", "в архиве нет файла «%1»")).arg(e.detail);
    case Code::XmlMalformed:
      // The parser's own words go in last, so a percent sign within them is not taken for a
      // marker.
      return words(QT_TRANSLATE_NOOP("PackError", "строка %1: ошибка XML (%2)"))
          .arg(e.line)
          .arg(e.detail);
    case Code::XmlDoctype:
      return words(QT_TRANSLATE_NOOP("PackError", "строка %1: объявление DOCTYPE не допускается"))
          .arg(e.line);
    case Code::XmlTooDeep:
      return words(QT_TRANSLATE_NOOP("PackError", "строка %1: элементы вложены глубже %2 уровней"))
          .arg(e.line)
          .arg(e.limit);
    case Code::XmlTooLarge:
      // One code covers both too many elements and too long a text. The limit is left out because
      // the sentence does not say which of the two was passed.
      return words(QT_TRANSLATE_NOOP(
                       "PackError", "строка %1: слишком много элементов или слишком длинный текст"))
          .arg(e.line);
    case Code::NotAPackage:
      return words(QT_TRANSLATE_NOOP("PackError", "это не пакет вопросов: корневой элемент «%1»"))
          .arg(e.detail);
    case Code::UnsupportedVersion:
      return words(QT_TRANSLATE_NOOP("PackError",
                                     "версия пакета «%1» не поддерживается (читаются 4 и 5)"))
          .arg(e.detail);
    case Code::TooManyItems:
      return words(QT_TRANSLATE_NOOP("PackError",
                                     "строка %1: слишком много элементов «%2» (больше %3)"))
          .arg(e.line)
          .arg(e.detail)
          .arg(e.limit);
    case Code::BadValue:
      return words(QT_TRANSLATE_NOOP("PackError", "строка %1: недопустимое значение «%2»"))
          .arg(e.line)
          .arg(e.detail);
    case Code::BadContent:
      return words(QT_TRANSLATE_NOOP("PackError", "строка %1: неизвестный вид содержимого «%2»"))
          .arg(e.line)
          .arg(e.detail);
    case Code::MissingMedia:
      return words(QT_TRANSLATE_NOOP("PackError",
                                     "строка %1: нет файла «%2», на который ссылается вопрос"))
          .arg(e.line)
          .arg(e.detail);
    case Code::NoRounds:
      return words(QT_TRANSLATE_NOOP("PackError", "в пакете нет ни одного раунда"));
    case Code::ImageTooLarge:
      // The value is already formatted as width×height, such as 40000×40000. Passing both strings
      // in one arg() call fills the markers in a single pass, so a picture name that contains %2
      // stays as it is.
      return words(QT_TRANSLATE_NOOP("PackError", "картинка «%1» слишком велика: %2 точек"))
          .arg(e.detail, e.value);
    case Code::ImageUnreadable:
      return words(QT_TRANSLATE_NOOP("PackError", "картинка «%1» не читается")).arg(e.detail);
    case Code::ListTooLarge:
      // The size is checked before the list is split into lines, so there is no line to name.
      return words(QT_TRANSLATE_NOOP("PackError", "список вопросов больше %1 байт")).arg(e.limit);
    case Code::ListEncoding:
      return words(QT_TRANSLATE_NOOP("PackError", "строка %1: текст не в кодировке UTF-8"))
          .arg(e.line);
    case Code::ListSyntax:
      // The detail is itself a sentence translated by the list parser, giving for example «строка
      // 3: вопрос без текста».
      return words(QT_TRANSLATE_NOOP("PackError", "строка %1: %2")).arg(e.line).arg(e.detail);
    case Code::ListNoQuestions:
      return words(QT_TRANSLATE_NOOP("PackError", "в списке нет ни одного вопроса"));
    case Code::BadPicturePath:
      return words(QT_TRANSLATE_NOOP("PackError", "строка %1: недопустимое имя картинки «%2»"))
          .arg(e.line)
          .arg(e.detail);
  }
  // Reached only if code holds a number outside the enum; the message then has the file name and
  // nothing after the colon.
  return {};
}

}  // namespace

QString PackError::message() const {
  // Both strings go in by one call, so a file name that contains %2 does not swallow the problem's
  // text.
  return words(QT_TRANSLATE_NOOP("PackError", "«%1»: %2")).arg(file, problem(*this));
}

}  // namespace buzz::pack
