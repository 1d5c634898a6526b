#include "ConnectionBook.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <climits>
#include <ostream>
#include <vector>

namespace buzznet {

namespace {

constexpr std::int64_t kSecond = 1'000'000;
constexpr std::int64_t kUnboundTimeoutUs = 60 * kSecond;
constexpr std::int64_t kSilentPhoneUs = 10 * kSecond;
constexpr std::int64_t kCloseGraceUs = 2 * kSecond;  // for the peer to answer a close

// Close codes of RFC 6455.
constexpr int kCloseGoingAway = 1001;
constexpr int kCloseUnsupported = 1003;
constexpr int kClosePolicy = 1008;

// A connection opened for one kind of peer becomes no other kind.
bool fits(PeerPurpose purpose, ClientMessage::Kind kind) {
  using Kind = ClientMessage::Kind;
  switch (kind) {
    case Kind::Join:
    case Kind::Resume:
      return purpose == PeerPurpose::Any || purpose == PeerPurpose::Phone;
    case Kind::Board:
      return purpose == PeerPurpose::Any || purpose == PeerPurpose::Board;
    case Kind::Host:
      return purpose == PeerPurpose::Any || purpose == PeerPurpose::Remote;
    default:
      return true;  // the rest are read only in the role they belong to
  }
}

}  // namespace

ConnectionBook::ConnectionBook(std::ostream& out, Clock clock, Jobs jobs, QObject& owner)
    : out_(out), clock_(std::move(clock)), jobs_(std::move(jobs)), owner_(owner) {}

ClientSession* ConnectionBook::client(PhoneId id) {
  const auto it = clients_.find(id);
  return it == clients_.end() || !it->second->open() ? nullptr : it->second.get();
}

int ConnectionBook::count(ClientRole role) const {
  return static_cast<int>(std::count_if(clients_.begin(), clients_.end(), [role](const auto& e) {
    return e.second->open() && e.second->role == role;
  }));
}

void ConnectionBook::status(const QString& line) {
  // A flood of bad connections must not flood the quiz master's screen too.
  if (!statusLines_.allow(clock_())) {
    ++statusSkipped_;
    return;
  }
  QString text = line;
  if (statusSkipped_ > 0) {
    text = tr("(ещё %n сообщений пропущено) ", nullptr,
              static_cast<int>(std::min<std::uint64_t>(statusSkipped_, INT_MAX))) +
           line;
    statusSkipped_ = 0;
  }
  out_ << "LAN: " << text.toStdString() << '\n';
  out_.flush();
  if (jobs_.line) jobs_.line(text);
}

void ConnectionBook::accept(std::unique_ptr<PeerConnection> peer) {
  if (size() >= maxConnections_) {
    status(tr("%1: соединений уже %2, новое закрыто")
               .arg(peer->origin().address)
               .arg(maxConnections_));
    const QJsonObject full{
        {"type", "error"}, {"code", "full"}, {"text", tr("Сервер переполнен, попробуйте позже")}};
    peer->send(QString::fromUtf8(QJsonDocument(full).toJson(QJsonDocument::Compact)));
    peer->close(kClosePolicy, QStringLiteral("full"));
    return;  // destroyed: the transport finishes the close
  }
  const PhoneId id = nextId_++;
  PeerConnection& connection = *peer;
  auto c = std::make_unique<ClientSession>(id, std::move(peer), clock_());
  ClientSession& ref = *c;
  clients_[id] = std::move(c);
  jobs_.greet(ref);
  // Then what came before (a frame over the limit right behind the request).
  connection.setHandlers(
      PeerConnection::Handlers{[this, id](const QString& text) {
                                 if (ClientSession* c = client(id)) onText(*c, text);
                               },
                               [this, id](PeerConnection::BadFrame kind, qint64 bytes) {
                                 if (ClientSession* c = client(id)) onBadFrame(*c, kind, bytes);
                               },
                               [this, id] { onGone(id); }});
  jobs_.changed();
}

void ConnectionBook::onBadFrame(ClientSession& c, PeerConnection::BadFrame kind, qint64 bytes) {
  if (kind == PeerConnection::BadFrame::Binary) {
    reject(c, QStringLiteral("bad-frame"), tr("двоичный кадр"), kCloseUnsupported);
    return;
  }
  const ClientMessage m = FrameReader::tooLarge(bytes);
  reject(c, m.error, m.text, m.closeCode);
}

void ConnectionBook::onText(ClientSession& c, const QString& text) {
  if (!c.frames.allow(clock_())) {
    reject(c, QStringLiteral("flood"), tr("слишком много кадров"), kClosePolicy);
    return;
  }
  const ClientMessage m = FrameReader::read(text, c.role);
  if (!fits(c.connection().origin().purpose, m.kind)) {
    reject(c, QStringLiteral("bad-frame"), tr("сообщение не для этого соединения"), kClosePolicy);
    return;
  }
  if (m.kind != ClientMessage::Kind::Refused) {
    jobs_.route(c, m);
  } else if (m.closeCode == 0) {
    c.fail(m.error, m.text, 0, clock_());
  } else {
    reject(c, m.error, m.text, m.closeCode);
  }
}

void ConnectionBook::reject(ClientSession& c, const QString& code, const QString& text,
                            int closeCode) {
  status(QStringLiteral("%1: %2%3")
             .arg(c.describe(), text, closeCode != 0 ? tr(", соединение закрыто") : QString()));
  c.fail(code, text, closeCode, clock_());
}

void ConnectionBook::onGone(PhoneId id) {
  // Often called from inside a send or a close, within a loop over clients_.
  const auto it = clients_.find(id);
  if (it == clients_.end()) return;
  it->second->markGone();
  if (reapQueued_) return;
  reapQueued_ = true;
  QMetaObject::invokeMethod(
      &owner_,
      [this] {
        reapQueued_ = false;
        reap();
      },
      Qt::QueuedConnection);
}

void ConnectionBook::reap() {
  std::vector<std::unique_ptr<ClientSession>> gone;
  for (auto it = clients_.begin(); it != clients_.end();) {
    if (it->second->state() == ClientSession::State::Gone) {
      gone.push_back(std::move(it->second));
      it = clients_.erase(it);
    } else {
      ++it;
    }
  }
  for (const auto& c : gone) {
    jobs_.left(*c);
    c->abort();  // a peer that stopped reading is still connected
  }
  if (!gone.empty()) jobs_.changed();
}

void ConnectionBook::expire(std::int64_t t) {
  // Closed after the walk: a close changes the list walked.
  for (auto& [id, c] : clients_) {
    if (c->open() && ((c->role == ClientRole::New && t - c->connectedUs > kUnboundTimeoutUs) ||
                      (c->role == ClientRole::Phone && t - c->lastPongUs > kSilentPhoneUs)))
      reject(*c, QStringLiteral("timeout"), tr("нет ответа"), kCloseGoingAway);
    else if (c->state() == ClientSession::State::Closing && t - c->closingSinceUs() > kCloseGraceUs)
      c->markGone();
  }
  reap();
}

void ConnectionBook::closeAll(const Left& before) {
  // Detached first: a close must not call back into the map being walked.
  Clients closing;
  closing.swap(clients_);
  for (auto& [id, c] : closing) {
    before(*c);
    c->send(QJsonObject{
        {"type", "error"}, {"code", "stopped"}, {"text", tr("Ведущий выключил сервер")}});
    // Destroyed right after: the transport finishes the close.
    c->connection().close(kCloseGoingAway, QStringLiteral("stopped"));
  }
}

}  // namespace buzznet
