#pragma once

// A package's zip archive through libzip, read from a random-access
// QIODevice (a QFile, or a QBuffer in the tests and the fuzzer). Opening
// reads the central directory only and holds every entry to the limits:
// the count, each name (EntryName.h), each declared size and their sum. An
// entry is inflated only when asked for, into memory or a sink, and the bytes
// actually inflated are counted against the declared size and the caller's
// limit as they come, so a zip bomb stops at the limit, never after.
// Not thread-safe: one archive is read from one thread.

#include <QByteArray>
#include <QHash>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "PackLimits.h"
#include "PackResult.h"

struct zip;

namespace buzz::pack {

class ZipArchive {
 public:
  // `device` must be open for reading and seekable; the archive owns it.
  // `file` is the name messages give the package.
  static PackResult<std::unique_ptr<ZipArchive>> open(std::unique_ptr<QIODevice> device,
                                                      const QString& file,
                                                      const PackLimits& limits);
  ~ZipArchive();
  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;

  const QString& file() const { return file_; }
  // The decoded names of the files (folders left out), in the archive's order.
  const QStringList& names() const { return names_; }
  // The entry of that decoded name: exactly, else ignoring case (packages
  // made on Windows refer to "images/A.JPG" as "Images/a.jpg"). None if absent.
  std::optional<QString> find(const QString& name) const;
  // Its declared (uncompressed) size; -1 when absent.
  qint64 declaredSize(const QString& name) const;

  // The whole entry, refused if it is or inflates to more than maxBytes.
  PackResult<QByteArray> read(const QString& name, qint64 maxBytes);
  // The entry written to `sink` as it inflates (for a video to play from a
  // file); the bytes written, or why it stopped. On a refusal the sink may
  // hold part of the entry.
  PackResult<qint64> copy(const QString& name, QIODevice& sink, qint64 maxBytes);

 private:
  struct Source;
  struct Entry {
    quint64 index = 0;
    qint64 size = 0;
  };
  ZipArchive(QString file, std::unique_ptr<Source> source);
  PackError error(PackError::Code code, const QString& detail, qint64 limit = 0) const;

  QString file_;
  std::unique_ptr<Source> source_;
  zip* archive_ = nullptr;
  QHash<QString, Entry> entries_;
  QHash<QString, QString> folded_;  // lower-case name -> name
  QStringList names_;
};

}  // namespace buzz::pack
