#pragma once

#include <QFont>
#include <QString>

namespace buzzui {

// A font whose line height (ascent + descent) is at most cellHeight pixels and
// as close to it as whole pixel sizes allow: the row and score fonts are given
// by cell height, Qt sizes fonts by em.
QFont cellHeightFont(const QString& face, int cellHeight, QFont::Weight weight);

}  // namespace buzzui
