#pragma once

#include <QFont>
#include <QString>

namespace buzzui {

// A font whose line height (ascent + descent) is at most cellHeight pixels and
// as close to it as whole pixel sizes allow: the row and score fonts are given
// by cell height, Qt sizes fonts by em.
QFont cellHeightFont(const QString& face, int cellHeight, QFont::Weight weight);

// Where Tahoma is missing, fontconfig's stand-in is wider and a bold 320 px
// clock digit would not fit its half of the clock; a metric clone of Arial
// does. Process-wide in Qt, so it is set once at start-up.
void installFontSubstitutions();

}  // namespace buzzui
