#include "RelayRoutes.h"

namespace buzzrelay {

using buzznet::HttpRequest;
using buzznet::HttpRoute;

RelayRoutes::RelayRoutes(QList<QByteArray> hosts, bool secure)
    : hosts_(std::move(hosts)), secure_(secure) {}

bool RelayRoutes::knownHost(const HttpRequest& req) const {
  const QByteArray name = req.hostName().toLower();
  return !name.isEmpty() && hosts_.contains(name);
}

HttpRoute RelayRoutes::route(const HttpRequest& req, HttpRequest::State state) const {
  const HttpRoute checked = HttpRoute::checkHead(req, state);
  if (checked.action != HttpRoute::Action::Serve) return checked;
  const bool head = checked.head;
  // A name the relay was not told to answer to: a page elsewhere pointing
  // its own name here (DNS rebinding) reaches nothing.
  if (!knownHost(req))
    return HttpRoute::answer(403, "Forbidden", "forbidden\n", head,
                             HttpRoute::Refusal::ForeignHost);
  const QByteArray origin = req.header("origin");
  if (req.wantsWebSocket()) {
    if (req.path() == kPeerPath) {
      // A page may open a phone's WebSocket only from the relay's own pages.
      // A plain port is on loopback, so its pages reach browsers either as
      // they are or through a proxy in front that speaks TLS: both are ours.
      const QByteArray host = req.header("host");
      const bool own = origin == "https://" + host || (!secure_ && origin == "http://" + host);
      if (!origin.isEmpty() && !own)
        return HttpRoute::answer(403, "Forbidden", "forbidden\n", head,
                                 HttpRoute::Refusal::ForeignOrigin);
    } else if (req.path() == kConsolePath) {
      // Consoles are programs, never pages: a browser always sends Origin.
      if (!origin.isEmpty())
        return HttpRoute::answer(403, "Forbidden", "forbidden\n", head,
                                 HttpRoute::Refusal::ForeignOrigin);
    } else {
      return HttpRoute::answer(404, "Not Found", "not found\n", head);
    }
    HttpRoute r;
    r.action = HttpRoute::Action::Upgrade;
    r.status = 101;
    r.path = req.path();
    return r;
  }
  if (req.path() == kPeerPath || req.path() == kConsolePath)
    return HttpRoute::answer(400, "Bad Request", "websocket only\n", head);
  HttpRoute r = checked;
  r.path = req.path();
  return r;
}

}  // namespace buzzrelay
