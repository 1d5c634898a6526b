#pragma once

#include <QByteArray>

#include "HttpRequest.h"

namespace buzznet {

// "/results.json" on the LAN server: the game's results for live graphics,
// read-only. The console puts the current JSON in (nothing secret: names,
// scores, counts and times, never the join code or a phone's token); the
// server hands each GET or HEAD of the path here after HttpRoute has checked
// the method and the Host.
//
// A request that carries an Origin other than the server's own is refused, as
// the WebSocket is: a page elsewhere gets nothing, even where a browser would
// let it read an answer.
class ResultsRoute {
 public:
  static constexpr const char* kPath = "/results.json";

  struct Answer {
    int status = 200;
    QByteArray reason;
    QByteArray contentType;
    QByteArray body;
  };

  // The body served from now on (UTF-8 JSON).
  void setJson(const QByteArray& json) { json_ = json; }
  const QByteArray& json() const { return json_; }

  static bool serves(const QByteArray& path) { return path == kPath; }
  // The answer to a request whose path this route serves.
  Answer answer(const HttpRequest& request) const;

 private:
  QByteArray json_ = "{}\n";
};

}  // namespace buzznet
