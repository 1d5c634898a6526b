#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "link/EventBuffer.h"
#include "link/Link.h"
#include "support/link_fakes.h"

namespace buzz::fake {

// A link opened on a plugged-in fake box; the link's idle time moves the fake
// clock, so waits without a port end after exactly their 200 ms.
class LinkTest : public ::testing::Test {
 protected:
  explicit LinkTest(std::uint32_t clockStart = 1000) : clock(clockStart) {}

  void SetUp() override {
    link.setIdle([this](std::uint32_t ms) {
      ++idleCalls;
      clock.advance(ms);
    });
  }
  void open(const char* name = "COM1") { opened = link.mcrOpen(name, 57600); }

  FakeClock clock;
  std::shared_ptr<FakeDevice> dev = std::make_shared<FakeDevice>(clock);
  FakeOpener opener{clock, dev};
  EventBuffer buffer;
  Link link{buffer, clock, &opener};
  bool opened = false;
  int idleCalls = 0;
};

}  // namespace buzz::fake
