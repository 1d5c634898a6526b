#pragma once

// Zip archives the pack tests make themselves, through libzip: packages
// with the entries a case needs, and the damage a hostile one carries.

#include <QByteArray>
#include <QString>
#include <string>
#include <utility>
#include <vector>

namespace buzz::testing {

class PackWriter {
 public:
  // `name` is stored as given (already URI-encoded when the case wants it).
  PackWriter& add(const std::string& name, const QByteArray& bytes, bool deflate = true);
  PackWriter& add(const std::string& name, const std::string& text, bool deflate = true) {
    return add(name, QByteArray::fromStdString(text), deflate);
  }
  // The archive's bytes.
  QByteArray bytes() const;
  // Written to `path`.
  void write(const QString& path) const;

  // The archive with one entry's declared uncompressed size set to `size` in
  // both the local header and the central directory, its CRC left as it was.
  static QByteArray withDeclaredSize(QByteArray zip, const std::string& name, quint32 size);

 private:
  struct Entry {
    std::string name;
    QByteArray bytes;
    bool deflate;
  };
  std::vector<Entry> entries_;
};

// A small PNG of the size given, made by Qt.
QByteArray pngOf(int width, int height);
// A PNG whose header claims width x height (its CRC made right), with the
// pixels of a 1x1 picture after it: QImageReader::size() believes it.
QByteArray pngClaiming(quint32 width, quint32 height);

}  // namespace buzz::testing
