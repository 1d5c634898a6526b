#pragma once

// A SIQ package opened for a game: its questions read (QuestionPack) and its
// archive kept open, so a question's picture, sound or video is inflated
// only when it is shown, one entry at a time, within a size limit. Opening
// holds the whole archive to PackLimits (ZipArchive.h) and reads content.xml
// (SiqContentReader.h); any problem is the PackError returned, nothing is
// thrown. Not thread-safe: read entries from the thread that opened it.

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <memory>
#include <string>

#include "PackLimits.h"
#include "PackResult.h"
#include "ZipArchive.h"
#include "pack/QuestionPack.h"

namespace buzz::pack {

class SiqFile {
 public:
  // The package at `path`; messages name it by its file name.
  static PackResult<std::unique_ptr<SiqFile>> open(const QString& path,
                                                   const PackLimits& limits = {});
  // A package from a seekable device open for reading (the tests, the fuzzer).
  static PackResult<std::unique_ptr<SiqFile>> fromDevice(std::unique_ptr<QIODevice> device,
                                                         const QString& file,
                                                         const PackLimits& limits = {});

  const QuestionPack& pack() const { return pack_; }
  const QString& file() const { return archive_->file(); }
  const PackLimits& limits() const { return limits_; }

  // The entry a ContentItem names (its `entry`, or QuestionPack::logoEntry),
  // inflated whole; refused over maxBytes or PackLimits::maxEntryBytes,
  // whichever is less.
  PackResult<QByteArray> readEntry(const std::string& entry, qint64 maxBytes);
  // The same written to `sink` as it inflates: the bytes written.
  PackResult<qint64> copyEntry(const std::string& entry, QIODevice& sink, qint64 maxBytes);

 private:
  SiqFile(std::unique_ptr<ZipArchive> archive, QuestionPack pack, const PackLimits& limits);

  std::unique_ptr<ZipArchive> archive_;
  QuestionPack pack_;
  PackLimits limits_;
};

}  // namespace buzz::pack
