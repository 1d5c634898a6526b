/*
 * Decides the fate of a request by a chain of checks in which the first failure answers: parse
 * state, method, Host, then WebSocket or plain file. The state comes first because the request's
 * fields may be incomplete without it.
 */
#include "HttpRoute.h"

#include <QHostAddress>
#include <QString>

namespace buzznet {

namespace {

HttpRoute answer(int status, const char* reason, const char* body, bool head,
                 HttpRoute::Refusal refusal = HttpRoute::Refusal::None) {
  HttpRoute r;
  r.status = status;
  r.reason = reason;
  r.body = body;
  r.head = head;
  r.refusal = refusal;
  return r;
}

}  // namespace

HttpRoute HttpRoute::of(const HttpRequest& req, HttpRequest::State state) {
  if (state != HttpRequest::State::Complete)
    return answer(400, "Bad Request", "bad request\n", false, Refusal::BadRequest);
  const bool head = req.method() == "HEAD";
  if (req.method() != "GET" && !head)
    return answer(405, "Method Not Allowed", "method not allowed\n", head);
  // Only a name that cannot be rebound: an address, or localhost. A page
  // elsewhere that points its own name at this machine is refused.
  QByteArray host = req.header("host");
  if (host.startsWith('[')) {
    host = host.mid(1, host.indexOf(']') - 1);
  } else if (host.count(':') == 1) {
    host = host.left(host.indexOf(':'));
  }
  // A missing Host reads as empty, which is no address, and is refused too.
  if (host != "localhost" && QHostAddress(QString::fromLatin1(host)).isNull())
    return answer(403, "Forbidden", "forbidden\n", head, Refusal::ForeignHost);
  if (req.wantsWebSocket()) {
    if (req.path() != "/ws") return answer(404, "Not Found", "not found\n", head);
    const QByteArray origin = req.header("origin");
    // Compared with the raw Host header, not the stripped host, so the port must match as well. A
    // request without an Origin passes.
    if (!origin.isEmpty() && origin != "http://" + req.header("host"))
      return answer(403, "Forbidden", "forbidden\n", head, Refusal::ForeignOrigin);
    HttpRoute r;
    r.action = Action::Upgrade;
    r.status = 101;
    return r;
  }
  if (req.path() == "/ws") return answer(400, "Bad Request", "websocket only\n", head);
  HttpRoute r;
  r.action = Action::Serve;
  r.status = 200;
  r.path = req.path();
  r.head = head;
  return r;
}

}  // namespace buzznet
