#include "EntryName.h"

#include <QStringDecoder>
#include <QStringList>

namespace buzz::pack {

bool isSafeRelativePath(const QString& path, bool folderOk) {
  if (path.isEmpty() || path.startsWith(u'/')) return false;
  for (QChar c : path) {
    const char16_t u = c.unicode();
    if (u == u'\\' || u == u':') return false;
    // Control and invisible format marks (a byte-order mark, a right-to-left
    // override) make a name that is not what it shows, or not the same name
    // once converted.
    if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) return false;
  }
  QString body = path;
  if (body.endsWith(u'/')) {
    if (!folderOk) return false;
    body.chop(1);
  }
  if (body.isEmpty()) return false;
  for (const QString& part : body.split(u'/')) {
    if (part.isEmpty() || part == u"." || part == u"..") return false;
  }
  return true;
}

std::optional<QString> decodeEntryName(const QByteArray& stored) {
  auto utf8 = [](const QByteArray& bytes) -> std::optional<QString> {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
  };
  // The stored form is held to the rules too: "%2F" must not hide a "\" or "..".
  const auto raw = utf8(stored);
  if (!raw || !isSafeRelativePath(*raw, true)) return std::nullopt;
  const auto decoded = utf8(QByteArray::fromPercentEncoding(stored));
  if (!decoded || !isSafeRelativePath(*decoded, true)) return std::nullopt;
  return decoded;
}

}  // namespace buzz::pack
