#include "app/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

// The .qm files are compiled into buzzui, a static library, where nothing
// else would pull them into the program.
static void initTranslationResources() {
  Q_INIT_RESOURCE(buzzpanel_translations);
}

std::optional<Translations::Language> Translations::fromName(const QString& name) {
  if (name.compare(QLatin1String("ru"), Qt::CaseInsensitive) == 0) return Language::Russian;
  if (name.compare(QLatin1String("en"), Qt::CaseInsensitive) == 0) return Language::English;
  return std::nullopt;
}

Translations::Language Translations::fromLocale(const QLocale& locale) {
  return locale.language() == QLocale::English ? Language::English : Language::Russian;
}

QString Translations::name(Language language) {
  return language == Language::English ? QStringLiteral("en") : QStringLiteral("ru");
}

bool Translations::install(Language language) {
  initTranslationResources();
  const QString lang = name(language);
  // Embedded by the build (translations/CMakeLists.txt).
  bool ok = own_.load(QStringLiteral(":/i18n/buzzpanel_") + lang);
  if (ok) ownInstalled_ = QCoreApplication::installTranslator(&own_);
  // Missing when qt6-translations-l10n is not installed: the buttons stay Qt's English.
  if (qt_.load(QStringLiteral("qtbase_") + lang,
               QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    qtInstalled_ = QCoreApplication::installTranslator(&qt_);
  return ok && ownInstalled_;
}

Translations::~Translations() {
  if (ownInstalled_) QCoreApplication::removeTranslator(&own_);
  if (qtInstalled_) QCoreApplication::removeTranslator(&qt_);
}
