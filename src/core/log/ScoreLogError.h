#pragma once

#include <stdexcept>
#include <string>

namespace buzz {

// A file of the console that cannot be read or written: the score log, its
// undo journal, the game record, a report written durably. It ends the
// operation in progress where it happened (what was done before it stays
// done, the rest does not run) and is caught once where the operation began:
// the engine and the front end show it in an error box naming the file and
// cause, the game record drops its line, the tools end with an exit status
// (doc/architecture.md, "Errors"). cause is the system's text or the log's.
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
