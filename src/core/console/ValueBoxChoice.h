#pragma once

namespace buzz {

// Where the question-value box and its checkbox stand: the chosen item (0 the
// first: "x1", "10" or "1" by format) and whether the x2 / "блиц" box is ticked.
struct ValueBoxChoice {
  int position = 0;
  bool doubled = false;

  friend bool operator==(const ValueBoxChoice&, const ValueBoxChoice&) = default;
};

}  // namespace buzz
