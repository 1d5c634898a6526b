#pragma once

#include <QByteArray>

#include "HttpRequest.h"

namespace buzznet {

// What the server does with one request head (doc/lan-protocol.md, "HTTP"):
// answers it with a plain status, serves a file of the embedded table, or
// hands the connection to the WebSocket server. Qt Core and Qt's address
// parser only, so the fuzzers drive the very code the server runs.
struct HttpRoute {
  enum class Action { Answer, Serve, Upgrade };
  // The refusals the quiz master is told of in a status line.
  enum class Refusal { None, BadRequest, ForeignHost, ForeignOrigin };

  Action action = Action::Answer;
  int status = 400;   // Answer
  QByteArray reason;  // Answer: "Bad Request", ...
  QByteArray body;    // Answer: a short plain-text line
  QByteArray path;    // Serve: to be compared with the embedded table
  bool head = false;  // the method was HEAD: the answer without its body
  Refusal refusal = Refusal::None;

  // state is what request.parse() returned, Complete or Bad.
  static HttpRoute of(const HttpRequest& request, HttpRequest::State state);
};

}  // namespace buzznet
