#pragma once

// The name of an entry inside a package's zip, decoded and checked. Names
// may be stored URI-encoded ("%D0%A1%D0%BD%D0%B8%D0%BC%D0%BE%D0%BA6.PNG");
// the decoded UTF-8 name is the one the package refers to. A name that could
// reach outside a folder it were extracted to, or that names a different file
// on another system, is refused: an empty name, "..", "." or empty parts, a
// leading "/", a drive ("C:") or any ":", a backslash, control characters
// and invisible format marks (U+FEFF, U+202E...), or bytes that are not
// UTF-8 once decoded.

#include <QByteArray>
#include <QString>
#include <optional>

namespace buzz::pack {

// The decoded name ("Images/Снимок6.PNG", a folder ending in "/"), or none
// when the stored name (UTF-8 as libzip hands it out) is refused.
std::optional<QString> decodeEntryName(const QByteArray& stored);

// Whether a decoded relative path is safe by the rules above (a list's
// picture is held to the same). A trailing "/" is allowed when folderOk.
bool isSafeRelativePath(const QString& path, bool folderOk);

}  // namespace buzz::pack
