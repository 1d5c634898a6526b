#pragma once

#include <QCoreApplication>
#include <QJsonObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>

#include "ClientSession.h"
#include "FrameReader.h"
#include "PlayerRegistry.h"
#include "PressResults.h"
#include "engine/GameFact.h"

namespace buzz {
class FactStream;
}

namespace buzznet {

class ConnectionBook;
class PingScheduler;
class PressSink;

// The server's job for phones (doc/lan-protocol.md, "A phone"): a join with
// the game's code or a resume with a token binds a connection to one row,
// its presses go to the sink (each answered "got", again for a press sent
// twice), and each press's result is told to the player's connection then,
// or kept for when it comes back. Phones are sent the phase and the list of
// teams whenever what they would show changes, and only then.
//
// Times are microseconds on the server's clock. Runs on the UI thread.
class PhoneSessions {
  // The words are the server's, in its translation context.
  Q_DECLARE_TR_FUNCTIONS(buzznet::LanServer)

 public:
  using Clock = std::function<std::int64_t()>;
  using Changed = std::function<void()>;  // a phone joined

  // Every reference must outlive the sessions.
  PhoneSessions(const buzz::FactStream& facts, PressSink& sink, PlayerRegistry& registry,
                ConnectionBook& book, PingScheduler& pings, Clock clock, Changed changed);

  // Follows the game's facts for the press results, or stops.
  void follow(buzz::FactStream& facts);
  void unfollow(buzz::FactStream& facts);

  // The greeting of a new connection (any role so far): "hello" with the
  // console's language, the game and the teams a phone may join.
  void greet(ClientSession& c, const QString& language);
  void join(ClientSession& c, const ClientMessage& m);
  void resume(ClientSession& c, const ClientMessage& m);
  void press(ClientSession& c, const ClientMessage& m);
  // A phone's connection is gone: the sink and the registry let go of it.
  void left(const ClientSession& c);
  // Tells c why the registry refused it; false for None.
  bool refused(ClientSession& c, PlayerRegistry::Refusal why);

  // Every game fact: what phones are shown may have changed.
  void onFact(const buzz::GameFact& fact);
  // On the 10 ms tick: the results the engine decided since, to their players.
  void settleResults();
  // On the tick: the teams and the phases, to the phones whose view changed.
  void sendChanges();

  std::uint64_t pressesTaken() const { return pressesTaken_; }
  std::uint64_t resultsSent() const { return resultsSent_; }
  std::uint64_t resultsQueued() const { return resultsQueued_; }

 private:
  struct PressTag {
    QString token;
    std::uint32_t seq = 0;
  };

  void bind(ClientSession& c, const QString& token, PlayerRegistry::Player& player);
  void deliverResults();
  void sendPhases();
  void sendTeams();
  QJsonObject phaseFor(int row) const;
  QJsonObject teamsMessage(const char* type) const;

  const buzz::FactStream& facts_;
  PressSink& sink_;
  PlayerRegistry& registry_;
  ConnectionBook& book_;
  PingScheduler& pings_;
  Clock clock_;
  Changed changed_;
  PressResults results_;
  std::map<std::uint64_t, PressTag> tags_;  // by the press's tag
  std::uint64_t nextTag_ = 1;
  bool phasesDirty_ = false;
  bool teamsDirty_ = false;
  std::uint64_t pressesTaken_ = 0;
  std::uint64_t resultsSent_ = 0;
  std::uint64_t resultsQueued_ = 0;
};

}  // namespace buzznet
