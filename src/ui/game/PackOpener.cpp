/*
 * Reads a file by its extension into one OpenPack command and hands it to the console; the first
 * failure, from reader or console, returns as text.
 */
#include "game/PackOpener.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "QuestionListReader.h"
#include "SiqFile.h"
#include "console/Console.h"

QString PackOpener::open(buzz::Console& console, const QString& path,
                         std::shared_ptr<buzz::pack::SiqFile>& keep) {
  buzz::cmd::OpenPack c;
  c.path = path.toStdString();
  std::shared_ptr<buzz::pack::SiqFile> file;
  // The case is ignored, so "A.SIQ" is a package too.
  if (QFileInfo(path).suffix().compare("siq", Qt::CaseInsensitive) == 0) {
    auto read = buzz::pack::SiqFile::open(path);
    if (!read) return read.error().message();
    file = std::move(read.value());
    // The pack lives as long as the file that holds its media.
    c.pack = std::shared_ptr<const buzz::pack::QuestionPack>(file, &file->pack());
  } else {
    auto read = buzz::pack::QuestionListReader::readFile(path);
    if (!read) return read.error().message();
    c.list = std::make_shared<const buzz::pack::QuestionList>(std::move(read.value()));
  }
  const buzz::CommandResult r = console.command(c);
  if (!r.accepted())
    return QCoreApplication::translate("PackOpener", "Пакет не открыт: %1")
        .arg(QString::fromUtf8(buzz::refusalWords(r.refusal)));
  // Replaced only once the console accepts: after a refusal the caller still holds its earlier
  // archive. For a list this sets keep to null.
  keep = std::move(file);
  return {};
}
