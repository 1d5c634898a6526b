#pragma once

namespace buzz {

// What the presentation step needs of the registration page.
class PresentationHooks {
 public:
  virtual ~PresentationHooks() = default;
  // Row (0..7) whose button list holds the keyboard focus, or -1.
  virtual int focusedButtonListRow() const = 0;
  virtual void focusButtonList(int row) = 0;
  // Toggles the presentation (here: ends it).
  virtual void OnPresentation() = 0;
};

}  // namespace buzz
