#pragma once

#include <optional>
#include <stdexcept>
#include <utility>
#include <variant>

namespace buzz {

// The value of an operation that may fail in a way its caller handles (a
// line of outside input that does not read, a file that cannot be written),
// or the error E (usually an Error<Code>) that says why. Reads like
// std::optional: test it, then take the value with * or ->.
//
// Asking a failure for its value, or a success for its error, is a broken
// invariant, not a failure to handle: it throws std::logic_error.
template <typename T, typename E>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit
  static Result failure(E error) { return Result(std::in_place_index<1>, std::move(error)); }

  bool ok() const { return state_.index() == 0; }
  bool has_value() const { return ok(); }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(checked(true)); }
  const T& value() const& { return std::get<0>(checked(true)); }
  T&& value() && { return std::get<0>(std::move(checked(true))); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const E& error() const { return std::get<1>(checked(false)); }

 private:
  template <std::size_t I, typename V>
  Result(std::in_place_index_t<I> at, V&& v) : state_(at, std::forward<V>(v)) {}

  std::variant<T, E>& checked(bool wantValue) {
    check(wantValue);
    return state_;
  }
  const std::variant<T, E>& checked(bool wantValue) const {
    check(wantValue);
    return state_;
  }
  void check(bool wantValue) const {
    if (ok() != wantValue)
      throw std::logic_error(wantValue ? "the value of a failed result" : "the error of a success");
  }

  std::variant<T, E> state_;
};

// An operation with nothing to give back but its failure.
template <typename E>
class [[nodiscard]] Result<void, E> {
 public:
  Result() = default;  // success
  static Result failure(E error) {
    Result r;
    r.error_.emplace(std::move(error));
    return r;
  }

  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }

  const E& error() const {
    if (ok()) throw std::logic_error("the error of a success");
    return *error_;
  }

 private:
  std::optional<E> error_;
};

}  // namespace buzz
