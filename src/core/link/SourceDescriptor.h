#pragma once

#include <string_view>

namespace buzz {

// What a button source is, as everything past the poll reads it: the press
// order, the facts, the game record and its reports carry it with each press
// and never ask which source it was. The texts must outlive every press that
// carries them (string literals, as the built-in sources' are).
struct SourceDescriptor {
  // ASCII, lower case, digits, '-' and '_', at most 32 characters: the game
  // record's "source" ("box", "keyboard", "phone", "gamepad"). Two presses
  // with one key are measured against each other on their own stamps.
  std::string_view key;
  // The press order's mark after a name, in the console's Russian
  // ("(геймпад)"); the front end translates the marks it knows and shows any
  // other as it is. Empty: the press is shown unmarked.
  std::string_view mark;
  // Its stamps are moments of another clock mapped onto the console's (a
  // phone's touch, the kernel's stamp of a gamepad report): once such a source
  // plays, every source goes on the console's clock so the lock-out compares
  // like with like (ButtonSources::setCommonClock).
  bool commonClock = false;

  friend bool operator==(const SourceDescriptor&, const SourceDescriptor&) = default;
};

}  // namespace buzz
