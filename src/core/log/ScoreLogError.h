#pragma once

#include <stdexcept>
#include <string>

namespace buzz {

// A file error of the score log. It ends the operation in progress where it
// happened; the front end shows it in an error box naming the file and cause.
class ScoreLogError : public std::runtime_error {
 public:
  ScoreLogError(std::string path, std::string cause)
      : std::runtime_error(path + ": " + cause), path_(std::move(path)), cause_(std::move(cause)) {}
  const std::string& path() const { return path_; }
  const std::string& cause() const { return cause_; }

 private:
  std::string path_;
  std::string cause_;
};

}  // namespace buzz
