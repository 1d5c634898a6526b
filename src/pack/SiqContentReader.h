#pragma once

// A SIQ package's content.xml (version 4 or 5) read into a QuestionPack.
// What it reads and how each version's words map onto the model is in
// doc/question-packs.md. Media named by a question are looked up through
// `findEntry` (the archive's ZipArchive::find) and refused when missing;
// authors and sources are resolved against the package's global lists and
// inherited down the levels (QuestionPack.h). Every limit of PackLimits that
// concerns the XML or the package's counts is kept; the first problem met is
// the answer.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <functional>
#include <optional>

#include "PackLimits.h"
#include "PackResult.h"
#include "pack/QuestionPack.h"

namespace buzz::pack {

class SiqContentReader {
 public:
  // The decoded entry name the archive has for `name` (ZipArchive::find).
  using FindEntry = std::function<std::optional<QString>(const QString& name)>;
  // A global list: id -> the text a "@id" link stands for.
  using GlobalList = QHash<QString, QString>;

  SiqContentReader(QString file, PackLimits limits, FindEntry findEntry);

  // Version 4 keeps its global authors and sources beside content.xml
  // (Texts/authors.xml, Texts/sources.xml); version 5 inside it.
  void setGlobalAuthors(GlobalList authors) { authors_ = std::move(authors); }
  void setGlobalSources(GlobalList sources) { sources_ = std::move(sources); }

  PackResult<QuestionPack> read(const QByteArray& contentXml) const;

  // A version 4 Texts/*.xml: every element with an "id" attribute is an
  // entry, its text the words inside it (its children's joined by spaces).
  static PackResult<GlobalList> readGlobalList(const QByteArray& xml, const QString& file,
                                               const PackLimits& limits);

 private:
  QString file_;
  PackLimits limits_;
  FindEntry findEntry_;
  GlobalList authors_;
  GlobalList sources_;
};

}  // namespace buzz::pack
