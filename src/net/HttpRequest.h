#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

namespace buzznet {

// The head of one HTTP/1.x request as a client sent it, read without trust:
// the request line and the header fields up to the blank line. Nothing in it
// is ever used to find a file; the server compares the path with its table.
class HttpRequest {
 public:
  enum class State { Incomplete, Complete, Bad };
  // Heads longer than this are refused.
  static constexpr int kMaxHead = 4096;

  // Looks at the bytes received so far (the head may come in pieces).
  State parse(const QByteArray& received);

  const QByteArray& method() const { return method_; }
  // The path without its query string.
  const QByteArray& path() const { return path_; }
  // What follows the path's '?', as sent (not decoded); empty when none.
  const QByteArray& query() const { return query_; }
  // The value of a header field, matched without regard to case; empty when absent.
  QByteArray header(const QByteArray& name) const;
  // The Host header's name or address, without its port or an IPv6
  // address's brackets, as sent.
  QByteArray hostName() const;
  // True when the client asks for a WebSocket ("Upgrade: websocket").
  bool wantsWebSocket() const;
  // Length of the head including the blank line.
  int headLength() const { return headLength_; }

 private:
  QByteArray method_;
  QByteArray path_;
  QByteArray query_;
  QList<QPair<QByteArray, QByteArray>> headers_;
  int headLength_ = 0;
};

}  // namespace buzznet
