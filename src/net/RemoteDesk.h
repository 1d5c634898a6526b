#pragma once

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "ClientSession.h"
#include "FrameReader.h"
#include "HostDesk.h"
#include "engine/GameFact.h"

namespace buzz {
class FactStream;
}

namespace buzznet {

// The LAN server's job for the quiz master's remotes (doc/lan-protocol.md,
// "The quiz master's remote"): the desk message each remote is sent when it
// changes, and the remote's frames turned into the console's commands through
// the HostDesk, each naming the box or the phase it answers. A command the
// console refuses leaves the game as it was; the remote is told why ("not-now")
// or, for a box answered first elsewhere, which answer counted ("late").
//
// Admission (the remote's code) is the server's: this job only serves
// connections already in the Host role. Runs on the UI thread.
class RemoteDesk {
  Q_DECLARE_TR_FUNCTIONS(RemoteDesk)

 public:
  using Status = std::function<void(const QString&)>;  // a status line
  using Clock = std::function<std::int64_t()>;         // microseconds, the server's

  // facts must outlive the desk.
  RemoteDesk(const buzz::FactStream& facts, Status status, Clock clock);

  // What a remote may do to the game; null: no remote gets in. Not owned.
  void setDesk(HostDesk* desk);
  bool open() const { return desk_ != nullptr; }

  // c has just become a remote: its first desk.
  void admit(ClientSession& c);
  // A remote's frames: a verdict, a false start's OK, start/"Время!"/"Сбросить".
  void verdict(ClientSession& c, const ClientMessage& m);
  void dismiss(ClientSession& c, const ClientMessage& m);
  void button(ClientSession& c, const ClientMessage& m);

  // Every game fact, for the boxes answered and the desk to send again.
  void onFact(const buzz::GameFact& fact);
  // Sends the desk to each open remote among clients whose desk changed,
  // when a fact or setDesk changed it since the last call.
  void sendIfChanged(const std::map<PhoneId, std::unique_ptr<ClientSession>>& clients);

 private:
  // A box answered, by the console's request id (the remote's n): which
  // answer counted and who gave it.
  struct BoxAnswer {
    std::int64_t n = 0;
    buzz::Verdict verdict = buzz::Verdict::Cancel;  // verdict boxes
    QString word;                                   // the verdict box's word for it
    PhoneId by = 0;                                 // the remote; 0: the console
  };

  // Runs command for remote c, so the fact it brings knows who answered.
  HostDesk::Outcome runFor(const ClientSession& c, const buzz::ConsoleCommand& command);
  // What the remote's buttons can do now: "verdict" while the console asks
  // for one, "dismiss" while its false-start box is open, else the start,
  // "time" where the format has it, and "reset".
  QJsonArray commands() const;
  QJsonObject message() const;
  // The remote c's answer to box n came after another one: which counted,
  // and from where, when the desk still knows.
  QJsonObject lateMessage(const ClientSession& c, bool verdict, std::int64_t n) const;
  // Why the console refused a desk button, in the console's language.
  static QString refusalText(buzz::Refusal why);

  const buzz::FactStream& facts_;
  Status status_;
  Clock clock_;
  HostDesk* desk_ = nullptr;
  bool dirty_ = false;
  std::deque<BoxAnswer> verdictsAnswered_;  // the last few, oldest first
  std::deque<BoxAnswer> falseStartsAnswered_;
  std::array<std::string, 3> verdictChoices_;  // of the verdict asked last
  PhoneId answering_ = 0;                      // whose answer the desk is carrying out; 0: none
};

}  // namespace buzznet
