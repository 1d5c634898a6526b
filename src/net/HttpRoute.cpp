/*
 * Turns a parsed head into one action: a plain answer, a file to serve or an upgrade. The tests
 * run in a fixed order, first those of checkHead, then the Host name, then the WebSocket's path
 * and origin, and the first that fails decides the answer.
 */
#include "HttpRoute.h"

#include <QHostAddress>
#include <QString>

namespace buzznet {

HttpRoute HttpRoute::answer(int status, const char* reason, const char* body, bool head,
                            Refusal refusal) {
  HttpRoute r;
  r.status = status;
  r.reason = reason;
  r.body = body;
  r.head = head;
  r.refusal = refusal;
  return r;
}

HttpRoute HttpRoute::checkHead(const HttpRequest& req, HttpRequest::State state) {
  if (state != HttpRequest::State::Complete)
    return answer(400, "Bad Request", "bad request\n", false, Refusal::BadRequest);
  const bool head = req.method() == "HEAD";
  if (req.method() != "GET" && !head)
    return answer(405, "Method Not Allowed", "method not allowed\n", head);
  HttpRoute r;
  r.action = Action::Serve;
  r.status = 200;
  r.head = head;
  return r;
}

HttpRoute HttpRoute::of(const HttpRequest& req, HttpRequest::State state) {
  const HttpRoute checked = checkHead(req, state);
  if (checked.action != Action::Serve) return checked;
  const bool head = checked.head;
  // Only a name that cannot be rebound: an address, or localhost. A page
  // elsewhere that points its own name at this machine is refused.
  const QByteArray host = req.hostName();
  if (host != "localhost" && QHostAddress(QString::fromLatin1(host)).isNull())
    return answer(403, "Forbidden", "forbidden\n", head, Refusal::ForeignHost);
  if (req.wantsWebSocket()) {
    if (req.path() != "/ws") return answer(404, "Not Found", "not found\n", head);
    const QByteArray origin = req.header("origin");
    // Compared with the whole Host field, port included, so a page from another port of the same
    // host is refused. A client that sends no Origin passes.
    if (!origin.isEmpty() && origin != "http://" + req.header("host"))
      return answer(403, "Forbidden", "forbidden\n", head, Refusal::ForeignOrigin);
    HttpRoute r;
    r.action = Action::Upgrade;
    r.status = 101;
    return r;
  }
  // Without an upgrade this path gets its own answer and is not looked up as a file.
  if (req.path() == "/ws") return answer(400, "Bad Request", "websocket only\n", head);
  HttpRoute r = checked;
  r.path = req.path();
  return r;
}

}  // namespace buzznet
