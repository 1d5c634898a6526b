#pragma once

#include <QString>
#include <string_view>

namespace buzz {
struct GameFormat;
}

// The names and words of the formats as the console shows them (the dialog,
// the main window's caption, --help, the game page's buttons), in the
// language of the installed translator. The one table of them is the
// catalog's descriptors (engine/FormatWords.h): a built-in format's are
// translated, any other's are shown as its descriptor gives them.
class FormatNames {
 public:
  static QString name(const buzz::GameFormat& format);
  // One of a descriptor's words (GameFormat::words), translated the same way.
  static QString word(std::string_view word);
};
