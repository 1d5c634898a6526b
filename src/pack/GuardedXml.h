#pragma once

// QXmlStreamReader held to a package's limits: a DOCTYPE is refused (so no
// DTD, no entity of its own and nothing from outside is ever read), as are
// elements nested deeper than PackLimits::maxXmlDepth, more elements than
// maxXmlElements and a text longer than maxTextChars. Element names are
// compared without their namespace. The first problem met is kept
// (`error()`); after it every step answers false, so a reader walks out of
// its loops and reports that one.

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>
#include <optional>

#include "PackError.h"
#include "PackLimits.h"

namespace buzz::pack {

class GuardedXml {
 public:
  // `bytes` must outlive the reader; `file` names the package in messages.
  GuardedXml(const QByteArray& bytes, const QString& file, const PackLimits& limits);

  // To the root element's start; false when there is none or on a problem.
  bool readRoot();
  // The element the reader is on (a start just read).
  QStringView name() const { return reader_.name(); }
  QString attribute(QStringView name) const;
  bool hasAttribute(QStringView name) const;
  // To the next child of the element being read; false at that element's end.
  bool nextChild();
  // The element's text (its children's text too), trimmed; the reader is
  // then at its end. spaced: a child's words are set apart by spaces and
  // runs of white space made one (a name of <first>, <last> parts).
  QString readText(bool spaced = false);
  // Past the element's end, whatever it holds.
  void skip();

  qint64 line() const { return reader_.lineNumber(); }
  // Keeps the first problem; `line` 0 takes the reader's line.
  void fail(PackError::Code code, const QString& detail = {}, qint64 limit = 0);
  bool failed() const { return error_.has_value(); }
  const PackError& error() const { return *error_; }

 private:
  // One token; false on a problem or at the end of the document.
  bool advance();

  QXmlStreamReader reader_;
  QString file_;
  PackLimits limits_;
  int depth_ = 0;
  qint64 elements_ = 0;
  std::optional<PackError> error_;
};

}  // namespace buzz::pack
