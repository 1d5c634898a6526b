/*
 * Walks an XML stream token by token and stops for good at the first problem. The public steps are
 * loops over advance(), which counts depth and elements, applies those limits and refuses a DTD.
 * The first failure stays in error_, and from then on advance() returns false, which ends the
 * caller's loops. A child must be consumed to its end, by readText(), skip() or its own
 * nextChild() loop, before the parent's next nextChild().
 */
#include "GuardedXml.h"

namespace buzz::pack {

GuardedXml::GuardedXml(const QByteArray& bytes, const QString& file, const PackLimits& limits)
    : reader_(bytes), file_(file), limits_(limits) {
  // Qt reads no outside entity without a resolver; the DOCTYPE refusal
  // below keeps out the ones a DTD of the file would declare.
  reader_.setNamespaceProcessing(true);
}

void GuardedXml::fail(PackError::Code code, const QString& detail, qint64 limit) {
  // The first problem wins, so a failure that merely follows from it cannot replace the real
  // cause.
  if (error_) return;
  PackError e;
  e.code = code;
  e.file = file_;
  e.detail = detail;
  e.line = reader_.lineNumber();
  e.limit = limit;
  error_ = e;
}

bool GuardedXml::advance() {
  if (error_) return false;
  const auto token = reader_.readNext();
  if (reader_.hasError()) {
    fail(PackError::Code::XmlMalformed, reader_.errorString());
    return false;
  }
  switch (token) {
    case QXmlStreamReader::DTD:
      fail(PackError::Code::XmlDoctype);
      return false;
    case QXmlStreamReader::EntityReference:
      // Only a DTD declares entities, and there is none: never reached, but
      // an entity is never let through as text.
      fail(PackError::Code::XmlDoctype);
      return false;
    case QXmlStreamReader::StartElement:
      // The root counts as depth 1, so with a limit of 32 the 32nd level passes and the 33rd is
      // refused.
      if (++depth_ > limits_.maxXmlDepth) {
        fail(PackError::Code::XmlTooDeep, {}, limits_.maxXmlDepth);
        return false;
      }
      if (++elements_ > limits_.maxXmlElements) {
        fail(PackError::Code::XmlTooLarge, {}, limits_.maxXmlElements);
        return false;
      }
      return true;
    case QXmlStreamReader::EndElement:
      --depth_;
      return true;
    case QXmlStreamReader::EndDocument:
      return false;
    default:
      return true;
  }
}

bool GuardedXml::readRoot() {
  while (advance()) {
    if (reader_.isStartElement()) return true;
  }
  // The document can end without a parser error, and the caller must still find a reason in
  // error().
  if (!error_) fail(PackError::Code::XmlMalformed, reader_.errorString());
  return false;
}

QString GuardedXml::attribute(QStringView name) const {
  for (const auto& a : reader_.attributes()) {
    if (a.name() == name) return a.value().toString().trimmed();
  }
  return {};
}

bool GuardedXml::hasAttribute(QStringView name) const {
  for (const auto& a : reader_.attributes()) {
    if (a.name() == name) return true;
  }
  return false;
}

bool GuardedXml::nextChild() {
  while (advance()) {
    if (reader_.isStartElement()) return true;
    // Taken as the parent's end tag, which holds only if the previous child was read to its own
    // end.
    if (reader_.isEndElement()) return false;
  }
  if (!error_) fail(PackError::Code::XmlMalformed, reader_.errorString());
  return false;
}

QString GuardedXml::readText(bool spaced) {
  QString text;
  int level = 0;
  while (advance()) {
    if (reader_.isCharacters()) {
      if (text.size() + reader_.text().size() > limits_.maxTextChars) {
        fail(PackError::Code::XmlTooLarge, {}, limits_.maxTextChars);
        return {};
      }
      text += reader_.text();
    } else if (reader_.isStartElement()) {
      ++level;
      if (spaced) text += u' ';
    } else if (reader_.isEndElement()) {
      // The level is tested before it drops. In <a>x<b>y</b></a>, read from a, </b> finds 1 and
      // leaves 0, then </a> finds 0 and returns.
      if (level-- == 0) return spaced ? text.simplified() : text.trimmed();
      if (spaced) text += u' ';
    }
  }
  if (!error_) fail(PackError::Code::XmlMalformed, reader_.errorString());
  return {};
}

void GuardedXml::skip() {
  int level = 0;
  while (advance()) {
    if (reader_.isStartElement()) {
      ++level;
    } else if (reader_.isEndElement()) {
      if (level-- == 0) return;
    }
  }
  if (!error_) fail(PackError::Code::XmlMalformed, reader_.errorString());
}

}  // namespace buzz::pack
