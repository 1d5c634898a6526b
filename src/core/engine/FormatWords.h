#pragma once

// A built-in format's name or game-page word, marked for the translator: the
// catalog's descriptors (EngineFactory.cpp) are the one table of them.
// scripts/update-translations.sh reads BUZZ_FORMAT_WORD as Qt's
// QT_TRANSLATE_NOOP, so each lands in translations/*.ts under the context
// kFormatWordsContext, where the front end and the LAN server look it up
// (QCoreApplication::translate). The text itself is the console's Russian.
#define BUZZ_FORMAT_WORD(context, text) text

namespace buzz {

// The translation context of every format word; BUZZ_FORMAT_WORD's first
// argument spells it out for the translator's tools.
inline constexpr const char* kFormatWordsContext = "GameFormat";

}  // namespace buzz
