/*
 * Opens a SIQ package and keeps its archive for later reads. open() wraps a path in a device and
 * passes it to fromDevice(), which opens the archive, inflates content.xml and the optional global
 * lists, and has SiqContentReader build the pack. Each step returns its error at once, so a
 * SiqFile exists only for a package that was read completely.
 */
#include "SiqFile.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "SiqContentReader.h"

namespace buzz::pack {

SiqFile::SiqFile(std::unique_ptr<ZipArchive> archive, QuestionPack pack, const PackLimits& limits)
    : archive_(std::move(archive)), pack_(std::move(pack)), limits_(limits) {}

PackResult<std::unique_ptr<SiqFile>> SiqFile::open(const QString& path, const PackLimits& limits) {
  const QString file = QFileInfo(path).fileName();
  auto device = std::make_unique<QFile>(path);
  if (!device->open(QIODevice::ReadOnly)) {
    PackError e;
    e.code = PackError::Code::CannotOpen;
    e.file = file;
    e.detail = device->errorString();
    return e;
  }
  return fromDevice(std::move(device), file, limits);
}

PackResult<std::unique_ptr<SiqFile>> SiqFile::fromDevice(std::unique_ptr<QIODevice> device,
                                                         const QString& file,
                                                         const PackLimits& limits) {
  auto opened = ZipArchive::open(std::move(device), file, limits);
  if (!opened) return opened.error();
  std::unique_ptr<ZipArchive> archive = std::move(opened.value());

  const auto content = archive->find(QStringLiteral("content.xml"));
  if (!content) {
    PackError e;
    e.code = PackError::Code::NoContent;
    e.file = file;
    return e;
  }
  auto xml = archive->read(*content, limits.maxContentBytes);
  if (!xml) return xml.error();

  // A plain pointer, because `archive` is moved into the SiqFile below; the archive object itself
  // stays where it is and outlives `reader`.
  ZipArchive* zip = archive.get();
  SiqContentReader reader(file, limits, [zip](const QString& name) { return zip->find(name); });
  // Version 4's global lists; version 5 keeps them in content.xml.
  for (const bool authors : {true, false}) {
    const auto entry = archive->find(authors ? QStringLiteral("Texts/authors.xml")
                                             : QStringLiteral("Texts/sources.xml"));
    // A missing list is fine, but one that is present and broken fails the opening, whatever the
    // version.
    if (!entry) continue;
    auto bytes = archive->read(*entry, limits.maxContentBytes);
    if (!bytes) return bytes.error();
    auto list = SiqContentReader::readGlobalList(bytes.value(), file, limits);
    if (!list) return list.error();
    if (authors) {
      reader.setGlobalAuthors(std::move(list.value()));
    } else {
      reader.setGlobalSources(std::move(list.value()));
    }
  }
  // Links are resolved inside read(), so both lists must be set by now.
  auto pack = reader.read(xml.value());
  if (!pack) return pack.error();
  // The constructor is private, out of reach of std::make_unique.
  return std::unique_ptr<SiqFile>(new SiqFile(std::move(archive), std::move(pack.value()), limits));
}

PackResult<QByteArray> SiqFile::readEntry(const std::string& entry, qint64 maxBytes) {
  // The caller can tighten the package's entry limit but not raise it.
  return archive_->read(QString::fromStdString(entry), std::min(maxBytes, limits_.maxEntryBytes));
}

PackResult<qint64> SiqFile::copyEntry(const std::string& entry, QIODevice& sink, qint64 maxBytes) {
  return archive_->copy(QString::fromStdString(entry), sink,
                        std::min(maxBytes, limits_.maxEntryBytes));
}

}  // namespace buzz::pack
