// Drives the LAN server's reading of a request head (HttpRequest) and its
// decision on it (HttpRoute) with arbitrary bytes that arrive in arbitrary
// pieces, as the server does: after each piece it parses everything received
// so far, at most one byte over the head limit (what it peeks). Checks that a
// head is taken only whole and within the limit, that the path named is the
// one asked for without its query, that a decision is one the server
// documents, and that an upgrade or a file is never granted on a request the
// rules refuse.

#include <fuzzer/FuzzedDataProvider.h>

#include <QByteArray>
#include <cstdlib>

#include "HttpRequest.h"
#include "HttpRoute.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

using buzznet::HttpRequest;
using buzznet::HttpRoute;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  QByteArray received;
  HttpRequest req;
  HttpRequest::State st = HttpRequest::State::Incomplete;
  // Up to eight pieces, the last one all that is left.
  int pieces = in.ConsumeIntegralInRange(1, 8);
  while (st == HttpRequest::State::Incomplete && in.remaining_bytes() > 0) {
    const std::size_t piece = --pieces > 0
                                  ? in.ConsumeIntegralInRange<std::size_t>(1, in.remaining_bytes())
                                  : in.remaining_bytes();
    const std::string bytes = in.ConsumeBytesAsString(piece);
    received += QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
    st = req.parse(received.left(HttpRequest::kMaxHead + 1));
  }
  const QByteArray seen = received.left(HttpRequest::kMaxHead + 1);
  if (st == HttpRequest::State::Incomplete) {
    check(seen.size() <= HttpRequest::kMaxHead);
    check(!seen.contains("\r\n\r\n"));
    return 0;
  }
  // The same bytes read again give the same answer.
  HttpRequest again;
  check(again.parse(seen) == st);
  if (st == HttpRequest::State::Complete) {
    check(req.headLength() <= HttpRequest::kMaxHead && req.headLength() <= seen.size());
    check(seen.left(req.headLength()).endsWith("\r\n\r\n"));
    check(req.path().startsWith('/') && !req.path().contains('?'));
    check(seen.left(req.headLength()).contains(req.path()));
    check(req.method() == again.method() && req.path() == again.path());
  }
  const HttpRoute route = HttpRoute::of(req, st);
  switch (route.action) {
    case HttpRoute::Action::Upgrade:
      check(st == HttpRequest::State::Complete && req.wantsWebSocket() && req.path() == "/ws");
      check(req.method() == "GET" || req.method() == "HEAD");
      check(req.header("origin").isEmpty() ||
            req.header("origin") == "http://" + req.header("host"));
      break;
    case HttpRoute::Action::Serve:
      check(st == HttpRequest::State::Complete && !req.wantsWebSocket());
      check(route.path == req.path() && route.path != "/ws");
      break;
    case HttpRoute::Action::Answer:
      check(route.status == 400 || route.status == 403 || route.status == 404 ||
            route.status == 405);
      check(!route.reason.isEmpty() && route.body.endsWith('\n'));
      if (st == HttpRequest::State::Bad) check(route.status == 400 && !route.head);
      break;
  }
  return 0;
}
