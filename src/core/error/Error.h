#pragma once

#include <string>

namespace buzz {

// A failure a caller is expected to handle: the code it acts on (an enum of
// the operation's own) and the message a screen, a terminal or a report
// shows, in the operation's words ("money is not a number").
template <typename Code>
struct Error {
  Code code;
  std::string message;
};

}  // namespace buzz
