/*
 * Checks that a Result is either a success or a failure, and that reading the side it does not
 * hold throws std::logic_error instead of returning something.
 */
#include "error/Result.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "error/Error.h"

namespace buzz {
namespace {

enum class Fault { Torn, Unknown };
using Failed = Error<Fault>;

TEST(Result, ASuccessGivesItsValueAndNoError) {
  const Result<int, Failed> r = 7;
  ASSERT_TRUE(r);
  EXPECT_TRUE(r.ok());
  EXPECT_TRUE(r.has_value());
  EXPECT_EQ(*r, 7);
  EXPECT_EQ(r.value(), 7);
  EXPECT_THROW((void)r.error(), std::logic_error);
}

TEST(Result, AFailureGivesItsCodeAndMessageAndNoValue) {
  auto r = Result<std::string, Failed>::failure({Fault::Unknown, "unknown kind of line"});
  ASSERT_FALSE(r);
  EXPECT_FALSE(r.has_value());
  EXPECT_EQ(r.error().code, Fault::Unknown);
  EXPECT_EQ(r.error().message, "unknown kind of line");
  // The value has three ways in, value(), * and ->, and a failure must refuse each of them.
  EXPECT_THROW((void)r.value(), std::logic_error);
  EXPECT_THROW((void)*r, std::logic_error);
  EXPECT_THROW((void)r->size(), std::logic_error);
}

// A value and an error of the same type must not be taken for each other.
TEST(Result, KeepsWhichSideWhenValueAndErrorShareAType) {
  using Text = Result<std::string, std::string>;
  // A plain string becomes a success here; an error has to go through failure(), so the call and
  // not the type decides the side.
  const Text value = std::string("line");
  const Text failed = Text::failure("torn");
  ASSERT_TRUE(value);
  EXPECT_EQ(*value, "line");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "torn");
}

TEST(Result, MovesAValueThatCannotBeCopiedOut) {
  Result<std::unique_ptr<int>, Failed> r = std::make_unique<int>(3);
  // A unique_ptr cannot be copied, so std::move(r) is needed to let value() hand the pointer over.
  const std::unique_ptr<int> taken = std::move(r).value();
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(*taken, 3);
}

TEST(Result, WithoutAValueTellsOnlySuccessOrItsError) {
  // With no value to give, default construction stands for success.
  const Result<void, Failed> done;
  EXPECT_TRUE(done);
  EXPECT_THROW((void)done.error(), std::logic_error);
  const auto failed = Result<void, Failed>::failure({Fault::Torn, "cannot write out.pdf"});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().code, Fault::Torn);
  EXPECT_EQ(failed.error().message, "cannot write out.pdf");
}

}  // namespace
}  // namespace buzz
