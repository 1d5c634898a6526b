/*
 * Splits a request head into method, path, query and header fields with lower-cased names, which
 * the other methods then look up; the results are meaningful only after parse has returned
 * Complete.
 */
#include "HttpRequest.h"

namespace buzznet {

HttpRequest::State HttpRequest::parse(const QByteArray& received) {
  const int end = received.indexOf("\r\n\r\n");
  if (end < 0) return received.size() > kMaxHead ? State::Bad : State::Incomplete;
  // The limit includes the blank line: with end at 4092 the head is exactly 4096 bytes and passes,
  // at 4093 it is Bad.
  if (end + 4 > kMaxHead) return State::Bad;
  headLength_ = end + 4;
  const QList<QByteArray> lines = received.left(end).split('\n');
  const QList<QByteArray> request = lines.first().trimmed().split(' ');
  if (request.size() != 3 || !request[2].startsWith("HTTP/1.")) return State::Bad;
  method_ = request[0];
  QByteArray target = request[1];
  if (!target.startsWith('/')) return State::Bad;
  const int query = target.indexOf('?');
  path_ = query >= 0 ? target.left(query) : target;
  query_ = query >= 0 ? target.mid(query + 1) : QByteArray();
  headers_.clear();
  for (int i = 1; i < lines.size(); ++i) {
    const QByteArray line = lines[i].trimmed();
    const int colon = line.indexOf(':');
    // A line without a colon, or with nothing before it, makes the whole head Bad.
    if (colon <= 0) return State::Bad;
    headers_.append({line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed()});
  }
  return State::Complete;
}

QByteArray HttpRequest::header(const QByteArray& name) const {
  const QByteArray key = name.toLower();
  for (const auto& [k, v] : headers_) {
    // When a field was sent twice, the first one counts.
    if (k == key) return v;
  }
  return {};
}

QByteArray HttpRequest::hostName() const {
  QByteArray host = header("host");
  // "[::1]:8080" gives "::1" and "localhost:8080" gives "localhost"; several colons without
  // brackets are taken as a bare IPv6 address and returned whole.
  if (host.startsWith('[')) return host.mid(1, host.indexOf(']') - 1);
  if (host.count(':') == 1) return host.left(host.indexOf(':'));
  return host;
}

bool HttpRequest::wantsWebSocket() const {
  if (header("upgrade").toLower() != "websocket") return false;
  for (const QByteArray& token : header("connection").toLower().split(',')) {
    if (token.trimmed() == "upgrade") return true;
  }
  return false;
}

}  // namespace buzznet
