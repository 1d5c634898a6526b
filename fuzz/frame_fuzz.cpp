// Drives the LAN server's reading of a client's text frames (FrameReader)
// with arbitrary text from a connection in each role. Checks that only the
// messages a role may send are taken, that every number taken lies in its
// documented range, that a refusal carries a documented error and close code,
// and that a message taken, written again as JSON, reads back the same.

#include <fuzzer/FuzzedDataProvider.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <cmath>
#include <cstdlib>

#include "FrameReader.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

using buzznet::ClientMessage;
using buzznet::ClientRole;
using buzznet::FrameReader;
using Kind = ClientMessage::Kind;

QJsonObject written(const ClientMessage& m) {
  switch (m.kind) {
    case Kind::Join:
      return {{"type", "join"}, {"code", m.code}, {"row", m.row}};
    case Kind::Resume:
      return {{"type", "resume"}, {"token", m.token}};
    case Kind::Board:
      return {{"type", "board"}};
    case Kind::Seen:
      return {{"type", "seen"}, {"n", static_cast<double>(m.frame)}};
    case Kind::Press:
      return {{"type", "press"}, {"seq", static_cast<double>(m.number)}, {"pt", m.phoneMs}};
    case Kind::Pong:
      return {{"type", "pong"}, {"id", static_cast<double>(m.number)}, {"pt", m.phoneMs}};
    case Kind::Host:
      return {{"type", "host"}, {"code", m.code}};
    case Kind::Verdict: {
      const char* choice = m.choice == buzznet::VerdictChoice::Yes  ? "yes"
                           : m.choice == buzznet::VerdictChoice::No ? "no"
                                                                    : "cancel";
      return {{"type", "verdict"}, {"n", static_cast<double>(m.frame)}, {"choice", choice}};
    }
    case Kind::Dismiss:
      return {{"type", "dismiss"}, {"n", static_cast<double>(m.frame)}};
    case Kind::StartQuestion:
      return {{"type", "start"}};
    case Kind::CallTime:
      return {{"type", "time"}};
    case Kind::ResetQuestion:
      return {{"type", "reset"}};
    case Kind::Refused:
      break;
  }
  return {};
}

bool same(const ClientMessage& a, const ClientMessage& b) {
  return a.kind == b.kind && a.code == b.code && a.row == b.row && a.token == b.token &&
         a.frame == b.frame && a.number == b.number && a.phoneMs == b.phoneMs &&
         a.choice == b.choice;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const auto role = in.PickValueInArray(
      {ClientRole::New, ClientRole::Phone, ClientRole::Board, ClientRole::Host});
  const std::string rest = in.ConsumeRemainingBytesAsString();
  // What QWebSocket hands over: the frame's bytes as UTF-8 text.
  const QString text = QString::fromUtf8(rest.data(), static_cast<qsizetype>(rest.size()));
  const ClientMessage m = FrameReader::read(text, role);
  if (text.toUtf8().size() > FrameReader::kMaxFrameBytes)
    check(m.kind == Kind::Refused && m.closeCode == 1009);
  switch (m.kind) {
    case Kind::Refused:
      check((m.error == "bad-frame" && (m.closeCode == 1008 || m.closeCode == 1009)) ||
            (m.error == "not-joined" && m.closeCode == 0 && role == ClientRole::New));
      check(!m.text.isEmpty());
      return 0;
    case Kind::Join:
    case Kind::Resume:
    case Kind::Board:
    case Kind::Host:
      check(role == ClientRole::New);
      check(m.row >= -1000000000 && m.row <= 1000000000);
      break;
    case Kind::Seen:
      check(role == ClientRole::Board && m.frame >= 0 && m.frame <= 9'000'000'000'000'000);
      break;
    case Kind::Press:
      check(m.number >= 1 && m.number <= 2147483647u);
      [[fallthrough]];
    case Kind::Pong:
      check(role == ClientRole::Phone);
      check(std::isfinite(m.phoneMs) && m.phoneMs >= 0 && m.phoneMs < 1e12);
      break;
    case Kind::Verdict:
    case Kind::Dismiss:
      check(m.frame >= 0 && m.frame <= 9'000'000'000'000'000);
      [[fallthrough]];
    case Kind::StartQuestion:
    case Kind::CallTime:
    case Kind::ResetQuestion:
      check(role == ClientRole::Host);
      break;
  }
  // Written again, unless escaping made it too long: Qt's parser takes raw
  // control characters in strings, which JSON writes as six bytes each.
  const QByteArray again = QJsonDocument(written(m)).toJson(QJsonDocument::Compact);
  if (again.size() <= FrameReader::kMaxFrameBytes)
    check(same(FrameReader::read(QString::fromUtf8(again), role), m));
  return 0;
}
