// The failed joins the LAN server remembers per address: the block after five
// within a minute, and the bound on what it remembers whoever fails.

#include <gtest/gtest.h>

#include <string>

#include "JoinFailures.h"

using buzznet::JoinFailures;

namespace {

constexpr std::int64_t kSecond = 1'000'000;

std::string address(int i) {
  return "10." + std::to_string(i / 65536 % 256) + "." + std::to_string(i / 256 % 256) + "." +
         std::to_string(i % 256);
}

}  // namespace

TEST(JoinFailures, FiveWithinAMinuteBlockUntilTheOldestIsAMinuteOld) {
  JoinFailures f;
  for (int i = 0; i < 4; ++i) f.failed("192.168.1.7", i * kSecond);
  EXPECT_FALSE(f.blocked("192.168.1.7", 4 * kSecond));
  f.failed("192.168.1.7", 4 * kSecond);
  EXPECT_TRUE(f.blocked("192.168.1.7", 5 * kSecond));
  EXPECT_FALSE(f.blocked("192.168.1.8", 5 * kSecond));
  EXPECT_TRUE(f.blocked("192.168.1.7", 60 * kSecond));
  EXPECT_FALSE(f.blocked("192.168.1.7", 60 * kSecond + 1));
}

TEST(JoinFailures, AddressesThatNeverComeBackAreForgottenAfterAMinute) {
  JoinFailures f;
  for (int i = 0; i < 500; ++i) f.failed(address(i), i * 1000);
  EXPECT_EQ(f.addresses(), 500u);
  // Not one of them tries again; someone else fails a minute later.
  f.failed("192.168.1.7", 61 * kSecond);
  EXPECT_EQ(f.addresses(), 1u);
}

TEST(JoinFailures, ManyAddressesAtOnceStayWithinTheCap) {
  JoinFailures f;
  f.failed("192.168.1.7", 0);
  for (int i = 0; i < 20000; ++i) f.failed(address(i), kSecond + i);
  EXPECT_EQ(f.addresses(), JoinFailures::kMaxAddresses);
  // While full, fresh addresses get no guesses; the remembered are judged as ever.
  EXPECT_TRUE(f.blocked("192.168.1.99", 2 * kSecond));
  EXPECT_FALSE(f.blocked("192.168.1.7", 2 * kSecond));
  // A minute after the flood, room again.
  EXPECT_FALSE(f.blocked("192.168.1.99", 62 * kSecond));
  EXPECT_EQ(f.addresses(), 0u);
}
