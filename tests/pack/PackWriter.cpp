/*
 * Builds zip archives for tests and alters chosen bytes in them. Entries gather in entries_,
 * write() hands them to libzip, and bytes() goes through write() and a temporary file to get the
 * archive into memory. withDeclaredSize() patches finished bytes, so it comes after bytes();
 * likewise pngClaiming() rewrites the header of a picture from pngOf().
 */
#include "PackWriter.h"

#include <zip.h>
#include <zlib.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <stdexcept>

namespace buzz::testing {

PackWriter& PackWriter::add(const std::string& name, const QByteArray& bytes, bool deflate) {
  entries_.push_back({name, bytes, deflate});
  return *this;
}

void PackWriter::write(const QString& path) const {
  int err = 0;
  zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (za == nullptr) throw std::runtime_error("zip_open failed");
  for (const Entry& e : entries_) {
    // The last argument 0 leaves the buffer with entries_: libzip reads it in place, so the bytes
    // must stay alive and unchanged until zip_close.
    zip_source_t* src =
        zip_source_buffer(za, e.bytes.constData(), static_cast<zip_uint64_t>(e.bytes.size()), 0);
    const zip_int64_t index = zip_file_add(za, e.name.c_str(), src, ZIP_FL_ENC_RAW);
    if (index < 0) {
      // libzip takes over the source only when the add succeeds. A name already in the archive
      // fails here, since no overwrite flag is given.
      zip_source_free(src);
      throw std::runtime_error("zip_file_add failed: " + e.name);
    }
    zip_set_file_compression(za, static_cast<zip_uint64_t>(index),
                             e.deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
  }
  // Compression and writing happen at the close, so an error in either shows up only now.
  if (zip_close(za) != 0) throw std::runtime_error("zip_close failed");
}

QByteArray PackWriter::bytes() const {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("pack.zip"));
  write(path);
  QFile f(path);
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}

namespace {

// Least significant byte first, as zip has it: 60 becomes 3C 00 00 00.
void put32(QByteArray& b, qsizetype at, quint32 v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
}
quint16 get16(const QByteArray& b, qsizetype at) {
  return static_cast<quint16>(static_cast<quint8>(b[at]) | (static_cast<quint8>(b[at + 1]) << 8));
}

}  // namespace

QByteArray PackWriter::withDeclaredSize(QByteArray zip, const std::string& name, quint32 size) {
  const QByteArray wanted = QByteArray::fromStdString(name);
  // Local headers: "PK\3\4", size at 22, name length at 26, name at 30.
  for (qsizetype at = zip.indexOf("PK\x03\x04"); at >= 0; at = zip.indexOf("PK\x03\x04", at + 4)) {
    const quint16 len = get16(zip, at + 26);
    if (zip.mid(at + 30, len) == wanted) put32(zip, at + 22, size);
  }
  // Central directory: "PK\1\2", size at 24, name length at 28, name at 46.
  for (qsizetype at = zip.indexOf("PK\x01\x02"); at >= 0; at = zip.indexOf("PK\x01\x02", at + 4)) {
    const quint16 len = get16(zip, at + 28);
    if (zip.mid(at + 46, len) == wanted) put32(zip, at + 24, size);
  }
  return zip;
}

QByteArray pngOf(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

QByteArray pngClaiming(quint32 width, quint32 height) {
  QByteArray png = pngOf(1, 1);
  // The IHDR chunk: length at 8, type at 12, width at 16, height at 20, CRC at 29.
  auto be32 = [&](qsizetype at, quint32 v) {
    // Most significant byte first: 100000 is 0x000186A0 and becomes 00 01 86 A0.
    for (int i = 0; i < 4; ++i) png[at + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xff);
  };
  be32(16, width);
  be32(20, height);
  // The CRC covers the type and the data but not the length: 4 + 13 = 17 bytes from 12, taken once
  // both sizes are in place.
  const auto crc =
      static_cast<quint32>(crc32(0, reinterpret_cast<const Bytef*>(png.constData() + 12), 17));
  be32(29, crc);
  return png;
}

}  // namespace buzz::testing
