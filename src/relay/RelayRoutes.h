#pragma once

#include <QByteArray>
#include <QList>

#include "HttpRequest.h"
#include "HttpRoute.h"

namespace buzzrelay {

// What the relay does with one request head (doc/relay-protocol.md, "HTTP"):
// the player, board and remote pages as the LAN server serves them, the
// WebSocket of phones (/ws) and of consoles (/console), and its own /healthz
// and /metrics, which it hands back as Serve for the server to fill. Qt Core
// and Network only, so the fuzzer drives it.
class RelayRoutes {
 public:
  static constexpr const char* kPeerPath = "/ws";
  static constexpr const char* kConsolePath = "/console";

  // hosts: the names (and addresses) the relay answers to, lowercase, as in
  // a Host header without its port. secure: the port speaks TLS, so a page's
  // origin is https (without it, on loopback, a page's origin may be http, or
  // https through a proxy in front that speaks TLS).
  RelayRoutes(QList<QByteArray> hosts, bool secure);

  // state is what request.parse() returned, Complete or Bad.
  buzznet::HttpRoute route(const buzznet::HttpRequest& request,
                           buzznet::HttpRequest::State state) const;
  // True when request's Host is one of the relay's names.
  bool knownHost(const buzznet::HttpRequest& request) const;

 private:
  QList<QByteArray> hosts_;
  bool secure_;
};

}  // namespace buzzrelay
