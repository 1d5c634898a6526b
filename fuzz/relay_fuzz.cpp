// Drives what the relay reads from outside: a console's envelope
// (ConsoleEnvelope::read) and a request head's route (RelayRoutes), with
// arbitrary bytes. Checks that an envelope is taken only in its place (a
// room's envelopes only on a link that holds one), with every member in its
// bounds, that what the relay writes reads back as written, and that an
// upgrade is granted only to the relay's two sockets, its own hosts, and
// origins its rules allow.

#include <fuzzer/FuzzedDataProvider.h>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <cstdlib>

#include "ConsoleEnvelope.h"
#include "HttpRequest.h"
#include "HttpRoute.h"
#include "RelayRoutes.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

using buzzrelay::ConsoleEnvelope;
using buzzrelay::ConsoleMessage;

void envelope(const QString& frame, bool inRoom) {
  const ConsoleMessage m = ConsoleEnvelope::read(frame, inRoom);
  using Kind = ConsoleMessage::Kind;
  switch (m.kind) {
    case Kind::Create:
      check(!inRoom && (m.lang == "ru" || m.lang == "en"));
      break;
    case Kind::Reclaim:
      check(!inRoom && m.room.size() <= 64 && m.secret.size() <= 256);
      break;
    case Kind::Send: {
      check(inRoom && m.peer >= 1 && m.peer <= (std::uint64_t{1} << 53));
      check(m.text.size() <= ConsoleEnvelope::kMaxPeerText);
      // What the relay would write of it reads back the same.
      const QJsonObject back =
          QJsonDocument::fromJson(ConsoleEnvelope::text(m.peer, m.text).toUtf8()).object();
      check(back.value("text").toString() == m.text);
      check(static_cast<std::uint64_t>(back.value("peer").toInteger()) == m.peer);
      break;
    }
    case Kind::Close:
      check(inRoom && m.peer >= 1 && ConsoleEnvelope::sendableCloseCode(m.closeCode));
      check(m.reason.toUtf8().size() <= 123);
      break;
    case Kind::End:
      check(inRoom);
      break;
    case Kind::Refused:
      check(!m.error.isEmpty());
      break;
  }
}

void route(const QByteArray& head, bool secure) {
  using buzznet::HttpRequest;
  using buzznet::HttpRoute;
  const buzzrelay::RelayRoutes routes({"relay.example", "127.0.0.1"}, secure);
  HttpRequest req;
  HttpRequest::State st = req.parse(head.left(HttpRequest::kMaxHead + 1));
  if (st == HttpRequest::State::Incomplete) st = HttpRequest::State::Bad;
  const HttpRoute r = routes.route(req, st);
  const QByteArray origin = req.header("origin");
  switch (r.action) {
    case HttpRoute::Action::Upgrade:
      check(st == HttpRequest::State::Complete && req.wantsWebSocket() && routes.knownHost(req));
      check(req.method() == "GET" || req.method() == "HEAD");
      if (req.path() == buzzrelay::RelayRoutes::kConsolePath) {
        check(origin.isEmpty());
      } else {
        check(req.path() == buzzrelay::RelayRoutes::kPeerPath);
        check(origin.isEmpty() ||
              origin == QByteArray(secure ? "https://" : "http://") + req.header("host"));
      }
      break;
    case HttpRoute::Action::Serve:
      check(st == HttpRequest::State::Complete && !req.wantsWebSocket() && routes.knownHost(req));
      check(r.path == req.path() && r.path != "/ws" && r.path != "/console");
      break;
    case HttpRoute::Action::Answer:
      check(r.status == 400 || r.status == 403 || r.status == 404 || r.status == 405);
      check(!r.reason.isEmpty() && r.body.endsWith('\n'));
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const bool inRoom = in.ConsumeBool();
  const bool secure = in.ConsumeBool();
  const std::string rest = in.ConsumeRemainingBytesAsString();
  const QByteArray bytes(rest.data(), static_cast<qsizetype>(rest.size()));
  envelope(QString::fromUtf8(bytes), inRoom);
  route(bytes, secure);
  return 0;
}
