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
  QByteArray body;    // Answer: a short plain-text line, or what contentType says
  QByteArray contentType = "text/plain";  // Answer
  QByteArray path;                        // Serve: to be compared with the embedded table
  bool head = false;                      // the method was HEAD: the answer without its body
  Refusal refusal = Refusal::None;

  // The LAN server's table. state is what request.parse() returned,
  // Complete or Bad.
  static HttpRoute of(const HttpRequest& request, HttpRequest::State state);
  // A plain answer, as the tables give them; body ends with a newline.
  static HttpRoute answer(int status, const char* reason, const char* body, bool head,
                          Refusal refusal = Refusal::None);
  // The head's verdict on what every table refuses alike: a bad head (400)
  // and a method other than GET and HEAD (405). Serve with no path when the
  // head passes.
  static HttpRoute checkHead(const HttpRequest& request, HttpRequest::State state);
};

}  // namespace buzznet
