#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "link/EventBuffer.h"
#include "link/Link.h"
#include "support/FakeBytePort.h"

namespace buzz::testing {

// A link opened on a plugged-in fake box; the link's idle time moves the fake
// clock, so a wait on reads that fail at once ends after exactly its 200 ms.
class LinkTest : public ::testing::Test {
 protected:
  explicit LinkTest(std::uint32_t clockStart = 1000) : clock(clockStart) {}

  void SetUp() override {
    link.setIdle([this](std::uint32_t ms) {
      ++idleCalls;
      clock.advance(ms);
    });
  }
  void open(const char* name = "COM1") { opened = link.open(name, 57600); }

  // Leaves these events in the link's own buffer, the way a restart wait keeps
  // the presses that come before its reply. Takes no clock time; the device's
  // record of written bytes starts afresh.
  void bufferEvents(const std::vector<ButtonEvent>& events) {
    auto answer = std::move(dev->onWrite);
    dev->onWrite = [&](std::uint8_t) {
      for (const ButtonEvent& e : events) dev->send(e);
      dev->send(ev(MCR_EV_RESTART, 0, 0));
    };
    std::uint16_t held = 0;
    const bool restarted = link.sendRestart(held);
    dev->onWrite = std::move(answer);
    dev->written.clear();
    ASSERT_TRUE(restarted);
  }

  FakeClock clock;
  std::shared_ptr<FakeDevice> dev = std::make_shared<FakeDevice>(clock);
  FakeOpener opener{clock, dev};
  Link link{clock, &opener};
  bool opened = false;
  int idleCalls = 0;
};

}  // namespace buzz::testing
