#pragma once

#include <QString>
#include <QTranslator>
#include <optional>

class QLocale;

// The console's language and the translators that speak it. The texts in the
// sources are Russian, so Russian needs none of ours; English comes from the
// embedded buzzpanel_en.qm. Qt's own (standard buttons, context menus of text
// fields) come from qtbase_<lang>.qm in Qt's translations folder, when there.
class Translations {
 public:
  enum class Language { Russian, English };

  // "ru" or "en" (any case); nothing for any other name.
  static std::optional<Language> fromName(const QString& name);
  // English for an English locale, Russian for every other: Russian is the default.
  static Language fromLocale(const QLocale& locale);
  // "ru" or "en".
  static QString name(Language language);

  // Loads the translators of language and installs them in the running
  // application, which must exist and outlive this object; they are removed
  // again on destruction. Returns false when the console's own file could not
  // be loaded (then nothing of ours is translated).
  bool install(Language language);
  ~Translations();

 private:
  QTranslator own_;
  QTranslator qt_;
  bool ownInstalled_ = false;
  bool qtInstalled_ = false;
};
