// What every transport's connection promises the server through its base,
// PeerConnection: reports that come before the handlers wait for them, the
// end is told once, and nothing is delivered after it.

#include <gtest/gtest.h>

#include <QStringList>
#include <string>
#include <vector>

#include "PeerConnection.h"

namespace {

using buzznet::PeerConnection;

// A transport that reports what the test tells it to.
class ScriptedPeer : public PeerConnection {
 public:
  ScriptedPeer() : PeerConnection({QStringLiteral("a"), QStringLiteral("a#1"), {}, {}}) {}
  void send(const QString&) override {}
  void close(int, const QString&) override {}
  void abort() override { end(); }

  void frame(const QString& text) { received(text); }
  void bad(qint64 bytes) { refused(BadFrame::TooLarge, bytes); }
  void gone() { end(); }
};

// What the server was told, in order.
struct Heard {
  std::vector<std::string> events;
  PeerConnection::Handlers handlers() {
    return {[this](const QString& t) { events.push_back("text " + t.toStdString()); },
            [this](PeerConnection::BadFrame, qint64 b) {
              events.push_back("bad " + std::to_string(b));
            },
            [this] { events.push_back("gone"); }};
  }
};

TEST(PeerConnection, FramesBeforeTheHandlersWaitForThem) {
  ScriptedPeer p;
  p.frame("one");
  p.frame("two");
  Heard heard;
  p.setHandlers(heard.handlers());
  p.frame("three");
  EXPECT_EQ(heard.events, (std::vector<std::string>{"text one", "text two", "text three"}));
}

TEST(PeerConnection, AnEndBeforeTheHandlersIsToldOnceTheyCome) {
  ScriptedPeer p;
  p.frame("lost");  // it ended before anyone read it
  p.gone();
  Heard heard;
  p.setHandlers(heard.handlers());
  EXPECT_EQ(heard.events, (std::vector<std::string>{"gone"}));
  EXPECT_TRUE(p.ended());
}

TEST(PeerConnection, TheEndIsToldOnceAndNothingComesAfterIt) {
  ScriptedPeer p;
  Heard heard;
  p.setHandlers(heard.handlers());
  p.bad(2000);
  p.gone();
  p.abort();
  p.gone();
  p.frame("late");
  p.bad(3000);
  EXPECT_EQ(heard.events, (std::vector<std::string>{"bad 2000", "gone"}));
}

}  // namespace
