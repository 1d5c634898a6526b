/*
 * Looks up a format's words in the installed translator under one shared context; a word without a
 * translation comes back unchanged.
 */
#include "app/FormatNames.h"

#include <QCoreApplication>
#include <string>

#include "engine/FormatWords.h"
#include "engine/GameFormat.h"

QString FormatNames::name(const buzz::GameFormat& format) {
  return word(format.name);
}

QString FormatNames::word(std::string_view word) {
  return QCoreApplication::translate(buzz::kFormatWordsContext, std::string(word).c_str());
}
