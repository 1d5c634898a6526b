#pragma once

#include <string>
#include <utility>

namespace buzz {

// What a file-system call came to: success, or a failure with the system's own
// description of it. The kinds the score log acts on are told apart; every
// other failure is Other.
class [[nodiscard]] IoStatus {
 public:
  enum class Kind { Ok, NotFound, AlreadyExists, Other };

  IoStatus() = default;  // success
  static IoStatus failure(std::string text, Kind kind = Kind::Other) {
    IoStatus s;
    s.kind_ = kind == Kind::Ok ? Kind::Other : kind;
    s.text_ = std::move(text);
    return s;
  }

  bool ok() const { return kind_ == Kind::Ok; }
  Kind kind() const { return kind_; }
  // The system's text ("No space left on device"); empty on success.
  const std::string& text() const { return text_; }

 private:
  Kind kind_ = Kind::Ok;
  std::string text_;
};

}  // namespace buzz
