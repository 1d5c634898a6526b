/*
 * Turns picture bytes into a QImage, from a package entry or from a file on disk. Both loaders
 * fetch the bytes under maxEntryBytes and pass them to decodeImage(), which checks the dimensions
 * before it decodes any pixels. A refusal comes back as a PackError with the picture's name or the
 * system's words in detail.
 */
#include "PackImage.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include "SiqFile.h"

namespace buzz::pack {

namespace {

PackError imageError(PackError::Code code, const QString& file, const QString& name) {
  PackError e;
  e.code = code;
  e.file = file;
  e.detail = name;
  return e;
}

}  // namespace

PackResult<QImage> decodeImage(const QByteArray& bytes, const QString& file, const QString& name,
                               const PackLimits& limits) {
  // Qt's limit is one for the whole program; every picture is read under it.
  QImageReader::setAllocationLimit(limits.imageAllocationMb);
  // The reader keeps a pointer to this buffer, so the buffer is declared first and destroyed last.
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAutoTransform(true);
  if (!reader.canRead()) return imageError(PackError::Code::ImageUnreadable, file, name);
  const QSize size = reader.size();
  // Without a size the limits below could not be applied, so such a picture is refused.
  if (!size.isValid()) return imageError(PackError::Code::ImageUnreadable, file, name);
  // Widened before multiplying, as 65536×65536 overflows an int. The area needs its own test:
  // 16384×16384 passes the default side limit but has 268435456 pixels against 67108864 allowed.
  const qint64 pixels = static_cast<qint64>(size.width()) * size.height();
  if (size.width() > limits.maxImageSide || size.height() > limits.maxImageSide ||
      pixels > limits.maxImagePixels) {
    PackError e = imageError(PackError::Code::ImageTooLarge, file, name);
    e.value = QStringLiteral("%1×%2").arg(size.width()).arg(size.height());
    return e;
  }
  QImage image = reader.read();
  // A good header does not promise good data: a truncated picture, or one over the allocation
  // limit, fails only here.
  if (image.isNull()) return imageError(PackError::Code::ImageUnreadable, file, name);
  return image;
}

PackResult<QImage> loadPackImage(SiqFile& file, const std::string& entry) {
  auto bytes = file.readEntry(entry, file.limits().maxEntryBytes);
  if (!bytes) return bytes.error();
  return decodeImage(bytes.value(), file.file(), QString::fromStdString(entry), file.limits());
}

PackResult<QImage> loadImageFile(const QString& path, const QString& file,
                                 const PackLimits& limits) {
  QFile in(path);
  if (!in.open(QIODevice::ReadOnly)) {
    PackError e = imageError(PackError::Code::CannotOpen, file, in.errorString());
    return e;
  }
  if (in.size() > limits.maxEntryBytes) {
    PackError e = imageError(PackError::Code::EntryTooLarge, file, path);
    e.limit = limits.maxEntryBytes;
    return e;
  }
  return decodeImage(in.read(limits.maxEntryBytes), file, path, limits);
}

}  // namespace buzz::pack
