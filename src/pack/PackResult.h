#pragma once

// A reader's answer: the value, or the PackError that kept it from being
// read. Nothing in src/pack throws on bad input; every refusal is one of these.

#include <utility>
#include <variant>

#include "PackError.h"

namespace buzz::pack {

template <typename T>
class PackResult {
 public:
  PackResult(T value) : state_(std::move(value)) {}          // NOLINT: implicit by design
  PackResult(PackError error) : state_(std::move(error)) {}  // NOLINT: implicit by design

  bool ok() const { return std::holds_alternative<T>(state_); }
  explicit operator bool() const { return ok(); }
  // Only when ok().
  T& value() { return std::get<T>(state_); }
  const T& value() const { return std::get<T>(state_); }
  // Only when !ok().
  const PackError& error() const { return std::get<PackError>(state_); }

 private:
  std::variant<T, PackError> state_;
};

}  // namespace buzz::pack
