/*
 * Decides who may play or judge, and keeps each player under a random token. join, resume and
 * admitHost first ask whether the address is blocked, and a wrong code or token counts as a
 * failure against it. A player starts unconnected; the caller finds it by token and sets its
 * current connection, which left and allLeft clear again. The entry itself stays, so a phone can
 * resume.
 */
#include "PlayerRegistry.h"

#include <QRandomGenerator>

#include "engine/GameSnapshot.h"

namespace buzznet {

namespace {

QString randomDigits(int n) {
  QString s;
  for (int i = 0; i < n; ++i)
    s += QChar(u'0' + static_cast<char16_t>(QRandomGenerator::system()->bounded(10)));
  return s;
}

QString randomToken() {
  QByteArray bytes(PlayerRegistry::kTokenBytes, '\0');
  for (char& b : bytes) b = static_cast<char>(QRandomGenerator::system()->bounded(256));
  // Two lowercase hex digits per byte, so 16 bytes give 32 characters, the form isHex demands in
  // resume.
  return QString::fromLatin1(bytes.toHex());
}

// Compares without stopping at the first difference, so the time taken says
// nothing about how much of a guess was right.
bool sameSecret(const QString& a, const QString& b) {
  if (a.size() != b.size()) return false;
  char16_t diff = 0;
  // Differences pile up in diff, and one unequal character anywhere leaves it nonzero.
  for (qsizetype i = 0; i < a.size(); ++i) diff |= a[i].unicode() ^ b[i].unicode();
  return diff == 0;
}

bool isHex(const QString& s, int n) {
  if (s.size() != n) return false;
  for (QChar ch : s) {
    if (!((ch >= u'0' && ch <= u'9') || (ch >= u'a' && ch <= u'f'))) return false;
  }
  return true;
}

}  // namespace

// Of another length: the remote's code is never the players' one.
PlayerRegistry::PlayerRegistry()
    : joinCode_(randomDigits(kJoinDigits)), hostCode_(randomDigits(kHostDigits)) {
  static_assert(kJoinDigits != kHostDigits);
}

// The row is checked against both teamCount and the vector's size before it is used as an index.
bool PlayerRegistry::joinable(int row, const buzz::GameSnapshot& game) {
  return row >= 0 && row < game.teamCount && row < static_cast<int>(game.teams.size()) &&
         !game.teams[static_cast<std::size_t>(row)].name.empty() &&
         game.teams[static_cast<std::size_t>(row)].button > 0;
}

bool PlayerRegistry::admitted(const std::string& peer, std::int64_t nowUs, Refusal& why) {
  if (!failures_.blocked(peer, nowUs)) return true;
  why = Refusal::TooManyAttempts;
  return false;
}

PlayerRegistry::Refusal PlayerRegistry::join(const std::string& peer, const QString& code, int row,
                                             const buzz::GameSnapshot& game, std::int64_t nowUs,
                                             QString& token) {
  Refusal why = Refusal::None;
  // Comes before the code is compared, so a blocked address is refused even with the right code.
  if (!admitted(peer, nowUs, why)) return why;
  if (!sameSecret(code, joinCode_)) {
    failures_.failed(peer, nowUs);
    return Refusal::BadCode;
  }
  // Not counted as a failure: the code was right, and the team may have gone since the phone saw
  // the list.
  if (!joinable(row, game)) return Refusal::BadTeam;
  if (players_.size() >= kMaxPlayers) {
    for (auto it = players_.begin(); it != players_.end(); ++it) {
      if (it->second.current == 0) {
        // The first unconnected player in token order goes, with its kept results. The erase
        // invalidates the iterator, so the loop must stop here.
        players_.erase(it);
        break;
      }
    }
  }
  token = randomToken();
  while (players_.count(token) != 0) token = randomToken();
  players_[token].row = row;
  return Refusal::None;
}

PlayerRegistry::Refusal PlayerRegistry::resume(const std::string& peer, const QString& token,
                                               std::int64_t nowUs) {
  Refusal why = Refusal::None;
  if (!admitted(peer, nowUs, why)) return why;
  if (!isHex(token, 2 * kTokenBytes) || players_.count(token) == 0) {
    failures_.failed(peer, nowUs);
    return Refusal::BadToken;
  }
  return Refusal::None;
}

PlayerRegistry::Refusal PlayerRegistry::admitHost(const std::string& peer, const QString& code,
                                                  std::int64_t nowUs) {
  Refusal why = Refusal::None;
  if (!admitted(peer, nowUs, why)) return why;
  if (!sameSecret(code, hostCode_)) {
    // Counted in the same failures_ as the phones' attempts, so wrong guesses at either code add
    // up for one address.
    failures_.failed(peer, nowUs);
    return Refusal::BadCode;
  }
  return Refusal::None;
}

// The pointer stays good while other players come and go, as map nodes do not move, but not past
// the removal of this player.
PlayerRegistry::Player* PlayerRegistry::find(const QString& token) {
  const auto it = players_.find(token);
  return it == players_.end() ? nullptr : &it->second;
}

void PlayerRegistry::forget(const QString& token) {
  players_.erase(token);
}

void PlayerRegistry::left(const QString& token, PhoneId id) {
  Player* p = find(token);
  // After a resume elsewhere current holds the newer connection's id, and the old one's leaving
  // must not clear it.
  if (p != nullptr && p->current == id) p->current = 0;
}

void PlayerRegistry::allLeft() {
  for (auto& [token, p] : players_) p.current = 0;
}

}  // namespace buzznet
