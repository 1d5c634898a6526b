#pragma once

#include <QJsonObject>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "JoinFailures.h"
#include "PressSink.h"

namespace buzz {
struct GameSnapshot;
}

namespace buzznet {

// Who may play through the LAN server, for one game: the players' join code
// and the quiz master's remote code (both drawn from the system's
// cryptographic source, never equal), each player's token, row and last press
// number, the results that found a player disconnected, and the failed joins
// of each address (JoinFailures). Codes and tokens are compared in constant
// time and never leave here but to the connection they were made for.
//
// Times are microseconds of the server's monotonic clock; peers are addresses
// as text. Qt Core only.
class PlayerRegistry {
 public:
  static constexpr int kJoinDigits = 6;
  static constexpr int kHostDigits = 8;
  static constexpr int kTokenBytes = 16;
  // Players are kept for the game, but not without bound: past this many, one
  // that is not connected gives way to a new one.
  static constexpr std::size_t kMaxPlayers = 1024;

  struct Player {
    int row = -1;
    std::uint32_t lastSeq = 0;
    PhoneId current = 0;                   // its connection now, 0 when none
    std::vector<QJsonObject> undelivered;  // results that found it gone
  };
  enum class Refusal { None, TooManyAttempts, BadCode, BadTeam, BadToken };

  PlayerRegistry();

  const QString& joinCode() const { return joinCode_; }
  // Shown only on the console: whoever has it judges the game.
  const QString& hostCode() const { return hostCode_; }

  // A phone from peer asks to play for row with code. On None, token names
  // the new player (row bound, not yet connected).
  Refusal join(const std::string& peer, const QString& code, int row,
               const buzz::GameSnapshot& game, std::int64_t nowUs, QString& token);
  // A phone comes back with the token it was given.
  Refusal resume(const std::string& peer, const QString& token, std::int64_t nowUs);
  // The quiz master's remote asks in with code.
  Refusal admitHost(const std::string& peer, const QString& code, std::int64_t nowUs);

  // Null when no such player.
  Player* find(const QString& token);
  void forget(const QString& token);
  // The connection id no longer stands for the player (it left, or the server stopped).
  void left(const QString& token, PhoneId id);
  void allLeft();

  // row has a named team with a button in the game now.
  static bool joinable(int row, const buzz::GameSnapshot& game);

 private:
  bool admitted(const std::string& peer, std::int64_t nowUs, Refusal& why);

  QString joinCode_;
  QString hostCode_;
  std::map<QString, Player> players_;  // by token
  JoinFailures failures_;
};

}  // namespace buzznet
